; The Windows installer: one folder (under Program Files unless the technician chooses another),
; Start-menu entries and an uninstaller. scripts/windows-installer.sh makes it from the install
; folder of a Windows build:
;
;   makensis -DVERSION=1.0.0 -DSTAGE=<install folder> -DFILES=<files.nsh> -DSOURCE=<source tree>
;            -DOUTFILE=<setup.exe>
;
; FILES lists the folder's files (the InstallFiles and UninstallFiles macros), so that the
; uninstaller removes exactly what was installed. The catalogue and the examples are the
; technician's documents: an install puts them only where none is yet, and the uninstaller, as
; for every file that is not a program or a library, removes them only while they hold what was
; installed. Whatever else is in the folder stays, and so does the folder then.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!define PRODUCT "ScanDeck"
!define COMPANY "ScanDeck"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; "Open with" for module files: a type of ScanDeck's own that the extensions offer beside their
; default program, which stays as it is (no extension's default value is written).
!define MODULE_TYPE "ScanDeck.Module"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "Software\${PRODUCT}" "InstallDir"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey ProductName "${PRODUCT}"
VIAddVersionKey ProductVersion "${VERSION}"
VIAddVersionKey CompanyName "${COMPANY}"
VIAddVersionKey FileDescription "${PRODUCT} Setup"
VIAddVersionKey FileVersion "${VERSION}"
VIAddVersionKey LegalCopyright "Copyright (c) 2026 The ScanDeck maintainers. MIT License."

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

Var InProgramFiles ; 1 when $INSTDIR lies under Program Files
Var FolderProblem  ; why $INSTDIR cannot be ScanDeck's folder, or nothing
Var KeptFiles      ; the files the uninstaller left, one a line

; --- pages
!define MUI_ICON "${SOURCE}\resources\scandeck.ico"
!define MUI_UNICON "${SOURCE}\resources\scandeck.ico"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${SOURCE}\resources\installer-wizard.bmp"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "This installs ${PRODUCT} ${VERSION}, the self-scan script editor and \
    self-scan monitor for Maxtor drives, with the command-line companion scandeck-tool, an \
    example module and the simulated drive to practise on.$\r$\n$\r$\nClick Next to continue."
!insertmacro MUI_PAGE_WELCOME

!define MUI_LICENSEPAGE_TEXT_BOTTOM "${PRODUCT} is free to use, copy and change under these terms."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"

!define MUI_DIRECTORYPAGE_TEXT_TOP "Setup installs ${PRODUCT} in the folder below. In a folder \
    outside Program Files, Setup gives the folder the rights of Program Files: every user may \
    read and run its files, only administrators may change them."
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY

!insertmacro MUI_PAGE_INSTFILES

!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Run ScanDeck"
!define MUI_FINISHPAGE_RUN_FUNCTION RunScanDeck
!define MUI_FINISHPAGE_SHOWREADME
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Show the README"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION ShowReadme
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; --- the folder's rights

; Sets $InProgramFiles: 1 when $INSTDIR lies under Program Files (64- or 32-bit), whose rights
; a folder there inherits; 0 otherwise, and for a path that only names Program Files by a
; roundabout way, which is then protected as any other folder.
!macro CheckUnder root path
    StrLen $1 "${root}\"
    StrCpy $2 "${path}\" $1
    ${If} $2 == "${root}\"
        StrCpy $InProgramFiles 1
    ${EndIf}
!macroend
Function CheckInProgramFiles
    Push $1
    Push $2
    Push $3
    StrCpy $InProgramFiles 0
    GetFullPathName $3 "$INSTDIR"
    ${If} $3 == ""
        StrCpy $3 "$INSTDIR"
    ${EndIf}
    !insertmacro CheckUnder "$PROGRAMFILES64" "$3"
    !insertmacro CheckUnder "$PROGRAMFILES32" "$3"
    Pop $3
    Pop $2
    Pop $1
FunctionEnd

; Sets $FolderProblem. Outside Program Files the folder loses the rights it would inherit (on a
; drive's root every user may create and change files in a new folder), which must not happen
; to a folder that holds someone else's files: such a folder is refused. A new or empty folder,
; or an earlier ScanDeck's, is taken.
Function CheckFolder
    Push $R0
    Push $R1
    StrCpy $FolderProblem ""
    Call CheckInProgramFiles
    ${If} $InProgramFiles == 0
    ${AndIf} ${FileExists} "$INSTDIR\*.*"
    ${AndIfNot} ${FileExists} "$INSTDIR\scandeck.exe"
        FindFirst $R0 $R1 "$INSTDIR\*.*"
        ${DoWhile} $R1 != ""
            ${If} $R1 != "."
            ${AndIf} $R1 != ".."
                StrCpy $FolderProblem "$INSTDIR holds other files.$\r$\n$\r$\nOutside Program \
                    Files, Setup gives ScanDeck's folder the rights of Program Files, and \
                    the files already in it would take them too. Choose a new or empty folder, \
                    or one under Program Files."
                ${Break}
            ${EndIf}
            FindNext $R0 $R1
        ${Loop}
        FindClose $R0
    ${EndIf}
    Pop $R1
    Pop $R0
FunctionEnd

Function DirectoryLeave
    Call CheckFolder
    ${If} $FolderProblem != ""
        MessageBox MB_ICONEXCLAMATION|MB_OK "$FolderProblem"
        Abort
    ${EndIf}
FunctionEnd

; The rights of Program Files: SYSTEM and the administrators may change everything, the users
; read and run, and nothing is inherited from the folder above. The well-known SIDs name the
; groups in every language of Windows. Files installed later inherit these rights.
Function ProtectFolder
    DetailPrint "Giving $INSTDIR the rights of Program Files"
    nsExec::ExecToLog '"$SYSDIR\icacls.exe" "$INSTDIR" /inheritance:r /grant:r \
        *S-1-5-18:(OI)(CI)F *S-1-5-32-544:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX'
    Pop $0
    ${If} $0 != 0
        RMDir "$INSTDIR"
        MessageBox MB_ICONSTOP|MB_OK "Setup could not give $INSTDIR the rights of Program Files \
            (icacls: $0), so users could change the programs in it. Nothing was installed; \
            choose a folder under Program Files." /SD IDOK
        SetErrorLevel 2
        Abort
    ${EndIf}
FunctionEnd

; --- the finish page's choices, started through Explorer: as the signed-in user, without
; Setup's administrator rights.
Function RunScanDeck
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\scandeck.exe"'
FunctionEnd

Function ShowReadme
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\README.txt"'
FunctionEnd

; Inserts the macro given (OfferForOpening or StopOffering) for each extension of module files.
!macro ForEachModuleExtension macro
    !insertmacro ${macro} .bin
    !insertmacro ${macro} .rpm
    !insertmacro ${macro} .dmp
!macroend
!macro OfferForOpening extension
    WriteRegStr HKLM "Software\Classes\${extension}\OpenWithProgids" "${MODULE_TYPE}" ""
    WriteRegStr HKLM "Software\Classes\Applications\scandeck.exe\SupportedTypes" "${extension}" ""
!macroend
; Only ScanDeck's value goes: the keys may hold other programs' (DeleteRegKey /ifempty would
; delete a key with values, as long as it has no subkeys).
!macro StopOffering extension
    DeleteRegValue HKLM "Software\Classes\${extension}\OpenWithProgids" "${MODULE_TYPE}"
!macroend

Function .onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

; --- the uninstaller's comparison

; $2 = 1 when the files $0 and $1 hold the same bytes, else 0 (also when either is missing).
Function un.SameBytes
    Push $3
    Push $4
    Push $5
    Push $6
    StrCpy $2 0
    ClearErrors
    FileOpen $3 "$0" r
    ${IfNot} ${Errors}
        FileOpen $4 "$1" r
        ${IfNot} ${Errors}
            FileSeek $3 0 END $5
            FileSeek $4 0 END $6
            ${If} $5 == $6
                FileSeek $3 0 SET
                FileSeek $4 0 SET
                StrCpy $2 1
                ${Do}
                    ClearErrors
                    FileReadByte $3 $5
                    ${If} ${Errors}
                        ${Break}
                    ${EndIf}
                    FileReadByte $4 $6
                    ${If} $5 != $6
                        StrCpy $2 0
                        ${Break}
                    ${EndIf}
                ${Loop}
            ${EndIf}
            FileClose $4
        ${EndIf}
        FileClose $3
    ${EndIf}
    Pop $6
    Pop $5
    Pop $4
    Pop $3
FunctionEnd

; Removes $INSTDIR\name while it holds the bytes of the staged file source, which the
; uninstaller carries for the comparison; a file changed since is kept and listed.
!macro DeleteIfInstalled name source
    File "/oname=$PLUGINSDIR\installed" "${source}"
    StrCpy $0 "$INSTDIR\${name}"
    StrCpy $1 "$PLUGINSDIR\installed"
    Call un.SameBytes
    ${If} $2 == 1
        Delete "$INSTDIR\${name}"
    ${ElseIf} ${FileExists} "$INSTDIR\${name}"
        DetailPrint "Kept $INSTDIR\${name}: it changed since it was installed"
        StrCpy $KeptFiles "$KeptFiles$\r$\n$INSTDIR\${name}"
    ${EndIf}
    Delete "$PLUGINSDIR\installed"
!macroend

!include "${FILES}"

; --- install and uninstall

Section "ScanDeck"
    Call CheckFolder
    ${If} $FolderProblem != ""
        MessageBox MB_ICONSTOP|MB_OK "$FolderProblem" /SD IDOK
        SetErrorLevel 2
        Abort
    ${EndIf}
    CreateDirectory "$INSTDIR"
    ${If} $InProgramFiles == 0
        Call ProtectFolder
    ${EndIf}

    !insertmacro InstallFiles
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    ; The entries start in the program's folder.
    SetOutPath "$INSTDIR"
    CreateDirectory "$SMPROGRAMS\${PRODUCT}"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\scandeck.exe" "" \
        "$INSTDIR\scandeck.exe" 0 SW_SHOWNORMAL "" \
        "Edit self-scan script modules and watch a drive run them"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT} (simulated drive).lnk" \
        "$INSTDIR\scandeck.exe" \
        '--simulate "$INSTDIR\examples\selfscan-with-error.txt" "$INSTDIR\examples\example-module.bin"' \
        "$INSTDIR\scandeck.exe" 0 SW_SHOWNORMAL "" \
        "Practise without a drive: the example module, and the simulated drive running its self-scan"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT} README.lnk" "$INSTDIR\README.txt"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk" "$INSTDIR\Uninstall.exe"

    WriteRegStr HKLM "Software\Classes\${MODULE_TYPE}" "" "Self-scan script module"
    WriteRegStr HKLM "Software\Classes\${MODULE_TYPE}\DefaultIcon" "" "$INSTDIR\scandeck.exe,0"
    WriteRegStr HKLM "Software\Classes\${MODULE_TYPE}\shell\open\command" "" \
        '"$INSTDIR\scandeck.exe" "%1"'
    WriteRegStr HKLM "Software\Classes\Applications\scandeck.exe" "FriendlyAppName" "${PRODUCT}"
    WriteRegStr HKLM "Software\Classes\Applications\scandeck.exe\shell\open\command" "" \
        '"$INSTDIR\scandeck.exe" "%1"'
    !insertmacro ForEachModuleExtension OfferForOpening
    ; Explorer reads the associations again.
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

    WriteRegStr HKLM "Software\${PRODUCT}" "InstallDir" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\scandeck.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    InitPluginsDir
    StrCpy $KeptFiles ""
    Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
    Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT} (simulated drive).lnk"
    Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT} README.lnk"
    Delete "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk"
    RMDir "$SMPROGRAMS\${PRODUCT}"

    !insertmacro UninstallFiles
    Delete "$INSTDIR\Uninstall.exe"
    ; Only if empty: what else someone put there stays.
    RMDir "$INSTDIR"

    !insertmacro ForEachModuleExtension StopOffering
    DeleteRegKey HKLM "Software\Classes\${MODULE_TYPE}"
    DeleteRegKey HKLM "Software\Classes\Applications\scandeck.exe"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "Software\${PRODUCT}"

    ${If} $KeptFiles != ""
        MessageBox MB_ICONINFORMATION|MB_OK "These files changed after ScanDeck installed them, \
            so they stay where they are:$\r$\n$KeptFiles" /SD IDOK
    ${EndIf}
SectionEnd
