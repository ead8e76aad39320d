# veltrano_add_test(<name> SOURCES <files...> LIBRARIES <targets...> [QT] [MAIN <target>]
#                   [SECRET_SERVICE])
#
# One GoogleTest program registered with CTest, one CTest entry per test case. QT gives the program
# a main() that makes a QApplication on the offscreen platform; MAIN links the main() of the given
# library instead (veltrano_settings_testmain for the Qt-free settings tests). Every test process
# runs with its own temporary HOME and XDG directories. SECRET_SERVICE marks programs whose tests
# use the program's one entry in the credential store: CTest runs them one at a time, and they
# fail unless scripts/with-secret-service.sh gave them a private keyring.
if(CMAKE_CROSSCOMPILING)
    # No GoogleTest libraries for the target: build Debian's sources with the cross compiler.
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
    find_package(GTest REQUIRED)
endif()
include(GoogleTest)

function(veltrano_add_test name)
    cmake_parse_arguments(ARG "QT;SECRET_SERVICE" "MAIN" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gmock veltrano_warnings)
    veltrano_folder_headers(${name} PRIVATE)
    if(ARG_QT)
        target_link_libraries(${name} PRIVATE veltrano_test_qtmain)
    elseif(ARG_MAIN)
        target_link_libraries(${name} PRIVATE ${ARG_MAIN})
    else()
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
    if(ARG_SECRET_SERVICE)
        target_link_libraries(${name} PRIVATE veltrano_require_private_keyring)
        list(APPEND properties RESOURCE_LOCK secret-service)
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${properties})
endfunction()
