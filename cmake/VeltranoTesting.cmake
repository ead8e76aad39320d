# veltrano_add_test(<name> SOURCES <files...> LIBRARIES <targets...> [QT] [MAIN <target>]
#                   [SECRET_SERVICE] [RESOURCE_LOCKS <names...>])
#
# One GoogleTest program registered with CTest, one CTest entry per test case. QT gives the program
# a main() that makes a QApplication on the offscreen platform; MAIN links the main() of the given
# library instead (veltrano_settings_testmain for the Qt-free settings tests). Every test process
# runs with its own temporary HOME and XDG directories. SECRET_SERVICE marks programs whose tests
# use the program's one entry in the credential store: CTest runs them one at a time, and they
# fail unless scripts/with-secret-service.sh gave them a private keyring. RESOURCE_LOCKS names
# further resources, such as a fixed port, that its tests hold while they run.
if(CMAKE_CROSSCOMPILING)
    # No GoogleTest libraries for the target: build Debian's sources with the cross compiler.
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
    find_package(GTest REQUIRED)
endif()
include(GoogleTest)

function(veltrano_add_test name)
    cmake_parse_arguments(ARG "QT;SECRET_SERVICE" "MAIN" "SOURCES;LIBRARIES;RESOURCE_LOCKS" ${ARGN})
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
    if(ARG_RESOURCE_LOCKS)
        # A list does not pass whole through the discovery's PROPERTIES, so all the locks are set
        # once CTest knows the tests.
        set(locks ${ARG_RESOURCE_LOCKS})
        if(ARG_SECRET_SERVICE)
            list(APPEND locks secret-service)
        endif()
        set(lock_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_locks.cmake")
        file(WRITE "${lock_file}" "set_tests_properties(\${${name}_TESTS} PROPERTIES "
                                  "RESOURCE_LOCK [==[${locks}]==])\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${lock_file}")
    endif()
endfunction()
