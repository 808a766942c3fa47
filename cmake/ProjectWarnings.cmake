# Warning flags shared by every target of the project.
function(scandeck_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wconversion -Wshadow -Wsign-conversion)
    if(SCANDECK_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# Text in Qt code is converted where it is written: no implicit conversion between QString and
# 8-bit strings (C strings, std::string via c_str, QByteArray), so that every encoding is chosen
# on purpose (QStringLiteral, QLatin1String, fromUtf8, toUtf8 and the like).
function(scandeck_explicit_strings target)
    target_compile_definitions(${target} PRIVATE
        QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY)
endfunction()
