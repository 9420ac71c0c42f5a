# One INTERFACE target that every target of the project links: warnings and Qt's strict defines.
add_library(alarm_project_options INTERFACE)
target_compile_features(alarm_project_options INTERFACE cxx_std_17)
target_compile_options(alarm_project_options INTERFACE
    -Wall -Wextra -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
# QT_NO_CONTEXTLESS_CONNECT arrived after Qt 6.4; the rest hold on 6.4.
target_compile_definitions(alarm_project_options INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_FOREACH
    QT_USE_QSTRINGBUILDER
    QT_STRICT_ITERATORS)
