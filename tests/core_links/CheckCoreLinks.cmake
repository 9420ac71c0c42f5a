# cmake -DCORE_LINKS=<CoreLinks.cmake> -DFIXTURE=<dir> -DWORK=<dir> -P CheckCoreLinks.cmake
# Configures the fixture once per case; a case passes when the configuration succeeds or stops
# with exactly the expected complaint. The cases share one build folder, so the compiler is
# looked for once.
cmake_minimum_required(VERSION 3.25)
set(cases
    "clean|"
    "direct|new_core is a core library but links Qt6::Gui"
    "private|new_core is a core library but links Qt6::Gui"
    "wrapped|new_core is a core library but links Qt6::Widgets"
    "through|new_core is a core library but links Qt6::Widgets"
    "undeclared|base_ui is a core library but links Qt6::Widgets")

set(failures)
file(REMOVE_RECURSE ${WORK})
foreach(entry IN LISTS cases)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 case)
    list(LENGTH entry parts)
    set(expected)
    if(parts GREATER 1)
        list(GET entry 1 expected)
    endif()
    execute_process(
        COMMAND ${CMAKE_COMMAND} -S ${FIXTURE} -B ${WORK} -DCORE_LINKS=${CORE_LINKS} -DCASE=${case}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    string(REGEX REPLACE "[ \t\r\n]+" " " errors "${errors}")
    if(expected STREQUAL "")
        if(NOT result EQUAL 0)
            list(APPEND failures "${case}: configuration failed: ${errors}")
        endif()
    elseif(result EQUAL 0)
        list(APPEND failures "${case}: configuration passed, expected \"${expected}\"")
    else()
        string(FIND "${errors}" "${expected}" at)
        if(at EQUAL -1)
            list(APPEND failures "${case}: expected \"${expected}\", got: ${errors}")
        endif()
    endif()
endforeach()

if(failures)
    list(JOIN failures "\n" text)
    message(FATAL_ERROR "${text}")
endif()
message(STATUS "every case as expected")
