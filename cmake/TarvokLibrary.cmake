# Shared compile settings for our own targets.
function(tarvok_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
    -Wno-sign-conversion -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual)
  if(TARVOK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(TARVOK_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

set(TARVOK_TEST_OPTIMISATION -O0)

# Headers most files of a target read, compiled once instead of once per file: the standard
# library's, and Qt's and GoogleTest's where a target names those groups. Each file still includes
# what it uses, so a build without them (TARVOK_PCH=OFF) compiles the same code.
set(TARVOK_PCH_STD <algorithm> <array> <chrono> <cmath> <cstdint> <cstring> <functional> <map> <memory>
  <optional> <set> <sstream> <stdexcept> <string> <string_view> <utility> <vector>)
set(TARVOK_PCH_QT_CORE <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QJsonArray> <QJsonDocument>
  <QJsonObject> <QJsonValue> <QString> <QVariant>)
set(TARVOK_PCH_QT_SQL <QSqlDatabase> <QSqlError> <QSqlQuery>)
set(TARVOK_PCH_QT_WIDGETS <QApplication> <QComboBox> <QLabel> <QLineEdit> <QPainter> <QPushButton> <QTabWidget>
  <QVBoxLayout> <QWidget>)
set(TARVOK_PCH_GTEST <gtest/gtest.h>)
# The libraries whose include folders and definitions a group's headers need.
set(TARVOK_PCH_LIBS_QT_CORE Qt6::Core)
set(TARVOK_PCH_LIBS_QT_SQL Qt6::Sql)
set(TARVOK_PCH_LIBS_QT_WIDGETS Qt6::Widgets)
set(TARVOK_PCH_LIBS_GTEST GTest::gtest)

function(tarvok_pch_warnings target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC keeps no system-header mark on what it reads from a precompiled header, so its false
    # -Warray-bounds and -Wstringop-overflow on short strings joined with operator+ (inside
    # libstdc++) would be reported.
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
  endif()
endfunction()

# tarvok_precompile(<target> [groups...]): the standard headers and the named groups (QT_CORE,
# QT_SQL, QT_WIDGETS, GTEST). Every target with the same groups uses one header, made by a small
# target of its own (tarvok_pch_<groups>) with the same settings, so no target waits for another's
# library and the header is made once, not once per library. A target that links Qt names a Qt
# group, as its position-independent code must match the header's. With TARVOK_PCH_SHARED off
# (for a build whose instrumentation differs between targets) each target of four or more files
# makes its own. The sanitizer build uses none (TARVOK_PCH off): clang's headers differ in every
# clone, and the files that read them would miss the compiler cache.
function(tarvok_precompile target)
  if(NOT TARVOK_PCH)
    return()
  endif()
  set(headers ${TARVOK_PCH_STD})
  set(libraries)
  foreach(group ${ARGN})
    list(APPEND headers ${TARVOK_PCH_${group}})
    list(APPEND libraries ${TARVOK_PCH_LIBS_${group}})
  endforeach()
  tarvok_pch_warnings(${target})
  if(NOT TARVOK_PCH_SHARED)
    get_target_property(sources ${target} SOURCES)
    list(LENGTH sources count)
    if(count GREATER_EQUAL 4)
      target_precompile_headers(${target} PRIVATE ${headers})
    endif()
    return()
  endif()
  set(groups std ${ARGN})
  list(JOIN groups "_" key)
  string(TOLOWER "tarvok_pch_${key}" maker)
  if(NOT TARGET ${maker})
    set(anchor ${PROJECT_BINARY_DIR}/pch/anchor.cpp)
    if(NOT EXISTS ${anchor})
      file(WRITE ${anchor} "// The precompiled header's own target compiles nothing else.\n")
    endif()
    add_library(${maker} OBJECT ${anchor})
    target_link_libraries(${maker} PRIVATE ${libraries})
    target_include_directories(${maker} PRIVATE ${PROJECT_SOURCE_DIR})
    tarvok_warnings(${maker})
    tarvok_pch_warnings(${maker})
    if("GTEST" IN_LIST groups)
      target_compile_options(${maker} PRIVATE ${TARVOK_TEST_OPTIMISATION})
    endif()
    target_precompile_headers(${maker} PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${maker})
endfunction()

# tarvok_library(NAME <target> DIR <folder> [DEPS <targets...>] [PCH <groups...>])
# Collects every .cpp in the folder (not below it), so adding a source file needs no edit here.
function(tarvok_library)
  cmake_parse_arguments(ARG "" "NAME;DIR" "DEPS;PCH" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT sources)
    # A subsystem that has no sources yet is a header-only placeholder.
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${ARG_NAME} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${ARG_NAME} STATIC ${sources})
  target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
  tarvok_warnings(${ARG_NAME})
  tarvok_precompile(${ARG_NAME} ${ARG_PCH})
endfunction()

# tarvok_test(NAME <target> DIR <folder> [DEPS <targets...>] [GL [WINDOWS <filter>]] [POSTGRES] [PCH <groups...>])
# One GoogleTest program per subsystem; GL tests get the label "gl" so they run under a display.
# WINDOWS: only the tests of that Google Test filter open windows; the program's other tests run
# beside them as any other. POSTGRES: its tests use the one PostgreSQL server of the ctest run (the
# fixture "postgres").
function(tarvok_test)
  cmake_parse_arguments(ARG "GL;POSTGRES" "NAME;DIR;WINDOWS" "DEPS;PCH" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${ARG_NAME} ${sources})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} tarvok_test_support GTest::gtest GTest::gtest_main)
  tarvok_warnings(${ARG_NAME})
  # The tests' own code is compiled without optimising, which takes a third less time; the code
  # they test is the program's, optimised as it ships.
  target_compile_options(${ARG_NAME} PRIVATE ${TARVOK_TEST_OPTIMISATION})
  set(pch GTEST ${ARG_PCH})
  if(ARG_GL)
    list(APPEND pch QT_CORE)
    list(REMOVE_DUPLICATES pch)
  endif()
  tarvok_precompile(${ARG_NAME} ${pch})
  set(properties TIMEOUT 600)
  if(ARG_POSTGRES)
    list(APPEND properties FIXTURES_REQUIRED postgres ENVIRONMENT TARVOK_TEST_POSTGRES=${TARVOK_TEST_POSTGRES})
  endif()
  # Windows of one display are shown, focused and read back one test at a time.
  set(windows LABELS gl RESOURCE_LOCK display)
  if(ARG_GL)
    target_link_libraries(${ARG_NAME} PRIVATE tarvok_gl_test_support)
  endif()
  if(ARG_GL AND ARG_WINDOWS)
    gtest_discover_tests(${ARG_NAME} TEST_FILTER "${ARG_WINDOWS}" PROPERTIES ${windows} ${properties} DISCOVERY_TIMEOUT 60)
    gtest_discover_tests(${ARG_NAME} TEST_FILTER "-${ARG_WINDOWS}" PROPERTIES LABELS unit ${properties} DISCOVERY_TIMEOUT 60)
  elseif(ARG_GL)
    gtest_discover_tests(${ARG_NAME} PROPERTIES ${windows} ${properties} DISCOVERY_TIMEOUT 60)
  else()
    gtest_discover_tests(${ARG_NAME} PROPERTIES LABELS unit ${properties} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
