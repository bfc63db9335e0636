# The native Windows build: static runtime, host tools, tests under Wine.

# No DLL beyond the system's: the C++ runtime and the thread library are
# linked in.
add_link_options(-static)

# The resource script generator and the reference orvanel-calc run on the
# build machine: the same sources built for the host in a sub-build, or
# taken from an earlier one.
set(ORVANEL_HOST_TOOLS "" CACHE PATH "Folder of host-built orvanel-rc and orvanel-calc (empty: build them)")
if(ORVANEL_HOST_TOOLS)
  set(ORVANEL_HOST_RC ${ORVANEL_HOST_TOOLS}/orvanel-rc)
  set(ORVANEL_HOST_CALC ${ORVANEL_HOST_TOOLS}/orvanel-calc)
  add_custom_target(orvanel_host)
else()
  include(ExternalProject)
  set(ORVANEL_HOST_DIR ${CMAKE_BINARY_DIR}/host)
  set(ORVANEL_HOST_RC ${ORVANEL_HOST_DIR}/tools/orvanel-rc)
  set(ORVANEL_HOST_CALC ${ORVANEL_HOST_DIR}/tools/orvanel-calc)
  ExternalProject_Add(orvanel_host
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${ORVANEL_HOST_DIR}
    CMAKE_ARGS -DORVANEL_GUI=OFF -DORVANEL_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${ORVANEL_HOST_RC} ${ORVANEL_HOST_CALC})
endif()

# nlohmann-json is header-only: the host's headers, without the rest of the
# host's include directory.
find_path(ORVANEL_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(ORVANEL_JSON_DIR ${CMAKE_BINARY_DIR}/third_party/include)
file(MAKE_DIRECTORY ${ORVANEL_JSON_DIR})
file(CREATE_LINK ${ORVANEL_JSON_INCLUDE}/nlohmann ${ORVANEL_JSON_DIR}/nlohmann SYMBOLIC)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${ORVANEL_JSON_DIR})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
set(nlohmann_json_FOUND TRUE)

# The tests: GoogleTest built from Debian's sources, programs run under
# Wine in a throw-away prefix inside the build folder.
macro(orvanel_windows_tests)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  target_compile_options(gtest PRIVATE -Wno-error)
  target_compile_options(gtest_main PRIVATE -Wno-error)
  if(CMAKE_CROSSCOMPILING)
    find_program(ORVANEL_WINE NAMES wine64 wine PATHS /usr/lib/wine REQUIRED)
    find_program(ORVANEL_WINESERVER NAMES wineserver PATHS /usr/lib/wine REQUIRED)
    set(ORVANEL_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
    # the prefix is made once, by the first test that needs it
    add_test(NAME wine_prefix COMMAND ${CMAKE_BINARY_DIR}/wine-run wineboot -i)
    set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix)
  endif()
endmacro()
