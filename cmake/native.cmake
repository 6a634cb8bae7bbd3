# Native Linux build: the core's tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the Windows builds and their Wine tests.

set(SANITIZERS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
target_compile_options(core PRIVATE ${SANITIZERS})

set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${GOOGLETEST_SOURCE} googletest EXCLUDE_FROM_ALL)

include(cmake/core-tests.cmake)
target_compile_options(core_tests PRIVATE ${SANITIZERS})
target_link_options(core_tests PRIVATE ${SANITIZERS})
add_test(NAME native.core COMMAND core_tests)
# As for the fuzz tests below: a smaller quarantine keeps the run near 130 MB.
set_tests_properties(native.core PROPERTIES ENVIRONMENT "ASAN_OPTIONS=quarantine_size_mb=32")

# The Windows program, cross-compiled.  The shipped program is 32-bit; where
# this host cannot execute 32-bit code, the Wine tests run a 64-bit build of
# the same sources instead (see scripts/lib/wine.sh).
set(WINE_TEST_ARCH "i686" CACHE STRING "Windows build the Wine tests run: i686 or x86_64")
include(ExternalProject)
foreach(arch i686 x86_64)
  if(arch STREQUAL "i686" OR arch STREQUAL WINE_TEST_ARCH)
    ExternalProject_Add(windows-${arch}
      SOURCE_DIR ${CMAKE_SOURCE_DIR}
      BINARY_DIR ${CMAKE_BINARY_DIR}/windows-${arch}
      CMAKE_ARGS
        -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-${arch}.cmake
        -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
        -DGOOGLETEST_SOURCE=${GOOGLETEST_SOURCE}
      INSTALL_COMMAND ""
      BUILD_ALWAYS ON
      USES_TERMINAL_BUILD ON)
  endif()
endforeach()

set(WINE_BIN ${CMAKE_BINARY_DIR}/windows-${WINE_TEST_ARCH})
set(WINE_SESSION ${CMAKE_BINARY_DIR}/wine-session)
set(SESSION_SCRIPT ${CMAKE_SOURCE_DIR}/scripts/lib/wine-session)

# The release: the committed program built twice, in two clones at other
# paths, comes out byte for byte the same, and so does its zip.
add_test(NAME package.reproducible COMMAND ${CMAKE_SOURCE_DIR}/scripts/lib/reproducible-check ${CMAKE_SOURCE_DIR})
set_tests_properties(package.reproducible PROPERTIES TIMEOUT 900)

# The probe that decides which Windows build the Wine tests run.
add_test(NAME scripts.probe32 COMMAND ${CMAKE_SOURCE_DIR}/scripts/lib/probe-test ${CMAKE_BINARY_DIR}/CMakeCache.txt)

# One Xvfb display and one fresh Wine prefix for the whole run, made by a
# fixture and always torn down by another, whatever the tests did.
add_test(NAME wine.start COMMAND ${SESSION_SCRIPT} start ${WINE_SESSION})
add_test(NAME wine.stop COMMAND ${SESSION_SCRIPT} stop ${WINE_SESSION})
set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine TIMEOUT 180)
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)

# name  executable  resource locks
function(add_wine_test name exe)
  add_test(NAME wine.${name} COMMAND ${SESSION_SCRIPT} run ${WINE_SESSION} ${WINE_BIN}/${exe})
  set_tests_properties(wine.${name} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 600)
  if(ARGN)
    set_tests_properties(wine.${name} PROPERTIES RESOURCE_LOCK "${ARGN}")
  endif()
endfunction()

add_wine_test(core core_tests.exe)
# The address list on adapters made for it, in a namespace and a Wine
# session of its own.
add_test(NAME wine.adapters COMMAND ${CMAKE_SOURCE_DIR}/scripts/lib/adapters-test
  ${CMAKE_BINARY_DIR}/adapter-session ${WINE_BIN}/net_tests.exe)
set_tests_properties(wine.adapters PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
# The address shown while the network changes, in a namespace and a Wine
# session of its own.
add_test(NAME wine.network COMMAND ${CMAKE_SOURCE_DIR}/scripts/lib/network-change-test
  ${CMAKE_BINARY_DIR}/network-session ${WINE_BIN}/network_tests.exe)
set_tests_properties(wine.network PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 RESOURCE_LOCK load)
add_wine_test(config config_tests.exe)
add_wine_test(log log_tests.exe)
# The listeners' streaming test and the abuse suite load the two cores, and
# the desktop suites have margins to keep: none of these run side by side.
add_wine_test(net net_tests.exe load)
# The desktop (keyboard focus, clipboard) and the fixed ports are shared by
# whatever the tests start, so these run one at a time too.
add_wine_test(output output_tests.exe desktop load)
add_wine_test(program program_tests.exe desktop ports load)
add_wine_test(shell shell_tests.exe desktop ports load)
add_wine_test(abuse abuse_tests.exe desktop ports load)
add_wine_test(delivery delivery_tests.exe desktop ports load)
add_wine_test(paste_slot paste_slot_tests.exe desktop ports load)
add_wine_test(scan_log scan_log_tests.exe desktop ports load)
# The scan log is stamped in local time: a zone other than UTC shows it.
add_wine_test(settings settings_tests.exe desktop ports load)
add_wine_test(senders senders_tests.exe desktop ports load)
add_wine_test(typing typing_tests.exe desktop ports load)
add_wine_test(templates templates_tests.exe desktop ports load)
add_wine_test(http http_tests.exe desktop ports load)
add_wine_test(readers readers_tests.exe desktop ports load)
# The window on Windows of other code pages and languages: the session's own
# (936), Traditional Chinese (950) and English (1252).
add_wine_test(languages languages_tests.exe desktop ports load)
foreach(locale zh_TW en_US)
  add_test(NAME wine.languages.${locale}
    COMMAND env RUN_LC_ALL=${locale}.UTF-8 ${SESSION_SCRIPT} run ${WINE_SESSION} ${WINE_BIN}/languages_tests.exe)
  set_tests_properties(wine.languages.${locale} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 600
    RESOURCE_LOCK "desktop;ports;load")
endforeach()
set_tests_properties(wine.settings PROPERTIES ENVIRONMENT "TZ=XST-8")

# The abuse suite also starts the program from a folder nobody may write to.
set(READONLY_FOLDER ${CMAKE_BINARY_DIR}/readonly-folder)
string(REPLACE "/" "\\" READONLY_FOLDER_WINDOWS "Z:${READONLY_FOLDER}")
add_test(NAME abuse.folder.make
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/lib/readonly-folder make ${READONLY_FOLDER} ${WINE_BIN}/WenloScanner.exe)
add_test(NAME abuse.folder.remove COMMAND ${CMAKE_SOURCE_DIR}/scripts/lib/readonly-folder remove ${READONLY_FOLDER})
set_tests_properties(abuse.folder.make PROPERTIES FIXTURES_SETUP readonly)
set_tests_properties(abuse.folder.remove PROPERTIES FIXTURES_CLEANUP readonly)
set_tests_properties(wine.abuse PROPERTIES
  FIXTURES_REQUIRED "wine;readonly"
  ENVIRONMENT "WENLO_READONLY_FOLDER=${READONLY_FOLDER_WINDOWS}")

# libFuzzer targets for the arrival path, the number rules, the
# executable's directory, the settings beyond the default file, the line
# framer and the decoder, built with clang; a short fixed run of each is a
# test, and scripts/fuzz runs them for as long as asked.
find_program(CLANGXX clang++)
find_program(CLANGC clang)
if(CLANGXX AND CLANGC)
  ExternalProject_Add(fuzzers
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/tests/fuzz
    BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${CLANGXX} -DCMAKE_C_COMPILER=${CLANGC}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
  foreach(target arrival number run_directory settings allow_mention line_framer encoding http_request output_template)
    add_test(NAME fuzz.${target} COMMAND ${CMAKE_BINARY_DIR}/fuzz/${target}_fuzz -runs=200000 -seed=1)
    # AddressSanitizer keeps 256 MiB of freed memory by default: a test keeps
    # a tenth of that, and still finds a use after free of what it just freed.
    set_tests_properties(fuzz.${target} PROPERTIES ENVIRONMENT "ASAN_OPTIONS=quarantine_size_mb=32")
  endforeach()
endif()
