# alarm_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One QtTest executable per area, run headless through CTest. Test binaries stay out of the
# program folder so build/bin holds only what a user gets. A suite whose initTestCase skips (it
# lacks what it needs, such as the privileges for ICMP) is reported as skipped, not as passed.
function(alarm_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE alarm_project_options Qt6::Test ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        SKIP_REGULAR_EXPRESSION "SKIP +: [A-Za-z0-9_]+::initTestCase\\(\\)"
        TIMEOUT 300)
endfunction()

# alarm_test_on_user_screen(<name> [<screen>]): the offscreen screen as large as users' (1280 x
# 1024, or <screen> such as 1024x768: tests/support/screen-<screen>.json), not the platform's
# 800 x 800, for tests that measure windows or place them against the screen.
function(alarm_test_on_user_screen name)
    set(screen 1280x1024)
    if(ARGC GREATER 1)
        set(screen ${ARGV1})
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/support/screen-${screen}.json")
endfunction()
