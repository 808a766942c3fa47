# The tests of a Windows build, run under Wine through CTest's emulator (cmake/WineRun.cmake).
# Left out are what Windows does not have (sysfs, the port helper, FIFOs, descriptor limits) and
# the tests of the Linux file calls; the Windows file calls have tests of their own.

# Wine sees the host's / as drive Z:; a program whose working folder is on C: needs the drive.
set(source_dir "Z:${PROJECT_SOURCE_DIR}")
set(windows_child_process ChildProcess.h ChildProcessWindows.cpp)

scandeck_add_test(core_tests
    SOURCES SectorChecksumTest.cpp ModuleImageTest.cpp StrToIntTest.cpp ScriptTableTest.cpp
    TextEncodingTest.cpp ResultTest.cpp HexDigitsTest.cpp EscapedTextTest.cpp
    LIBS scandeck_script)

scandeck_add_test(catalogue_tests
    SOURCES IniFileTest.cpp TestCatalogueTest.cpp
    LIBS scandeck_script)
target_compile_definitions(catalogue_tests PRIVATE SCANDECK_RESOURCES_DIR="${source_dir}/resources")

scandeck_add_test(module_tests
    SOURCES ModuleBuilder.h TempFolder.h ModuleIoTest.cpp ModuleVerifyTest.cpp
        WindowsModuleFileTest.cpp
    LIBS scandeck_script)

scandeck_add_test(tool_tests
    SOURCES ModuleBuilder.h TempFolder.h ToolRun.h RecordedPolls.h ReportToolTest.cpp
        ${windows_child_process}
    LIBS scandeck_tools)
target_compile_definitions(tool_tests PRIVATE
    SCANDECK_TOOL_PATH="Z:$<TARGET_FILE:scandeck-tool>")
add_dependencies(tool_tests scandeck-tool)

scandeck_add_test(editing_tests
    SOURCES HexKeyFilterTest.cpp EditOperationsTest.cpp
    LIBS scandeck_script)
scandeck_add_window_test(editparam_tests
    SOURCES EditParamDialogTest.cpp EditingWindowTest.cpp)

scandeck_add_test(monitor_tests
    SOURCES MonitorPollTest.cpp PollIntervalTest.cpp UnavailablePortReaderTest.cpp
    LIBS scandeck_monitor)

scandeck_add_test(record_tests
    SOURCES TempFolder.h RecordedPolls.h AnalysedRecord.h RunReportTest.cpp
        WindowsRecordFileTest.cpp
    LIBS scandeck_tools scandeck_monitor)
scandeck_add_test(timeline_tests
    SOURCES RecordedPolls.h AnalysedRecord.h TimelineSvgTest.cpp
    LIBS scandeck_tools Qt6::Core)

# Three checks of the designed layout measure the fonts that stand in for the designed ones.
# Wine brings fonts of the designed names (Tahoma) whose widths are neither the designed fonts'
# nor those of the Linux build's stand-ins, so these checks run on Linux only.
string(JOIN ":" font_checks
    MainWindowTest.CheckBoxCaptionsFitInsideTheirDesignedBoxes
    MainWindowTest.ACellWhoseTextIsCutShowsTheWholeTextAsItsTooltip
    ScriptListHeaderTest.MeasuresCaptionsInItsOwnFont)
add_executable(window_tests WindowTestMain.cpp WindowFixture.h MainWindowTest.cpp
    ScriptTableModelTest.cpp ScriptListHeaderTest.cpp WindowHelpersTest.cpp
    ColourErrorReportTest.cpp AccessInformationTest.cpp)
target_link_libraries(window_tests PRIVATE scandeck_ui Qt6::Test GTest::gtest GTest::gtest_main
    GTest::gmock)
scandeck_warnings(window_tests)
target_compile_definitions(window_tests PRIVATE SCANDECK_RESOURCES_DIR="${source_dir}/resources")
gtest_discover_tests(window_tests
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60
    TEST_FILTER "-${font_checks}")

scandeck_add_window_test(menu_dialog_tests
    SOURCES MenuDialogTest.cpp)

scandeck_add_test(fuzz_finding_tests
    SOURCES FuzzFindingsTest.cpp
    LIBS scandeck_script)
scandeck_add_window_test(fuzz_finding_window_tests
    SOURCES FuzzFindingsWindowTest.cpp)

scandeck_add_test(robustness_tests
    SOURCES LongMonitoringRunTest.cpp
    LIBS scandeck_monitor)
scandeck_add_window_test(robustness_window_tests
    SOURCES ModuleFileFixture.h ModuleBuilder.h PlainTextTest.cpp LongMonitoringWindowRunTest.cpp
        HexFieldWidgetRunTest.cpp)
