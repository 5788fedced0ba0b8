# GoogleTest: the system's package natively; for the Windows cross-build, built here from Debian's
# sources in /usr/src/googletest.
if(CMAKE_CROSSCOMPILING)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Its sources are not held to the project's warning options.
  set_target_properties(gtest gtest_main PROPERTIES COMPILE_OPTIONS "")
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)
