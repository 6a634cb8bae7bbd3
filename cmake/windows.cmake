# The Windows build: the program and its tests, run under Wine.

add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
# No DLLs beside the executables: the C++ runtime is linked in.
add_link_options(-static -static-libgcc -static-libstdc++)
# The same sources give the same bytes: no link time in the header, and no
# build paths in what the compiler writes.
add_link_options(-Wl,--no-insert-timestamp)
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)

add_library(winparts STATIC
  app/SingleInstance.cpp
  autostart/AutoStart.cpp
  base/ExecutablePath.cpp
  base/WindowClass.cpp
  config/ConfigFile.cpp
  encoding/CodePages.cpp
  log/LogFile.cpp
  log/DiskLog.cpp
  net/TcpListener.cpp
  net/LocalAddressList.cpp
  net/AddressWatch.cpp
  output/DesktopOutput.cpp
  output/DesktopTyping.cpp
  output/TargetKeyboard.cpp
  ui/DpiScaling.cpp
  ui/Label.cpp
  ui/Tooltip.cpp
  ui/TrayIcon.cpp
  ui/HelpWindow.cpp
  ui/MainWindow.cpp
  ui/MainWindowLayout.cpp
  ui/MainWindowScans.cpp
  ui/MainWindowHttp.cpp
  http/HttpListener.cpp
  readers/ReaderLinks.cpp
  net/KeepAlive.cpp
  net/ListenSocket.cpp
  ui/MainWindowReaders.cpp
  ui/MainWindowTray.cpp)
# The shell and the common controls are loaded when first needed (LateFunction).
target_link_libraries(winparts PUBLIC core ws2_32 iphlpapi user32 gdi32 advapi32 kernel32)

# The version and the manifest, made from the project's version number; the
# resource script finds them and the icon by its include path.
configure_file(ui/version.h.in generated/version.h @ONLY)
configure_file(ui/app.manifest.in generated/app.manifest @ONLY)
# windres does not tell which files it read: these are rebuilt into it.
set_source_files_properties(ui/resources.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_CURRENT_BINARY_DIR}/generated/version.h;${CMAKE_CURRENT_BINARY_DIR}/generated/app.manifest;${CMAKE_SOURCE_DIR}/ui/scanner.ico")
add_executable(wenlo-scanner WIN32 app/main.cpp ui/resources.rc)
target_include_directories(wenlo-scanner PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated ${CMAKE_SOURCE_DIR}/ui)
target_link_libraries(wenlo-scanner PRIVATE winparts)
set_target_properties(wenlo-scanner PROPERTIES OUTPUT_NAME WenloScanner)
target_link_options(wenlo-scanner PRIVATE -s)  # shipped without symbols

set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${GOOGLETEST_SOURCE} googletest EXCLUDE_FROM_ALL)
# googletest's own sources are not ours to keep warning-free.
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)

include(cmake/core-tests.cmake)

add_library(wine_support STATIC tests/support/WineTestSupport.cpp)
target_include_directories(wine_support PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(wine_support PUBLIC winparts shell32 comctl32 GTest::gtest)

foreach(suite output config net log)
  add_executable(${suite}_tests tests/wine/${suite}_test.cpp)
  target_link_libraries(${suite}_tests PRIVATE wine_support GTest::gtest_main)
endforeach()
target_link_libraries(net_tests PRIVATE psapi)

# Drives the real program from outside.
add_library(program_driver STATIC tests/e2e/ProgramDriver.cpp)
target_link_libraries(program_driver PUBLIC wine_support psapi version)
math(EXPR version_ms "(${PROJECT_VERSION_MAJOR} << 16) + ${PROJECT_VERSION_MINOR}")
math(EXPR version_ls "${PROJECT_VERSION_PATCH} << 16")
target_compile_definitions(program_driver PUBLIC PROGRAM_VERSION="${PROJECT_VERSION}"
  PROGRAM_VERSION_MS=${version_ms} PROGRAM_VERSION_LS=${version_ls})
target_compile_definitions(program_driver PUBLIC PROGRAM_EXE="$<TARGET_FILE_NAME:wenlo-scanner>")
add_dependencies(program_driver wenlo-scanner)

foreach(suite program shell abuse delivery paste_slot settings scan_log network senders languages typing http readers
        templates)
  add_executable(${suite}_tests tests/e2e/${suite}_test.cpp)
  target_link_libraries(${suite}_tests PRIVATE program_driver GTest::gtest_main)
endforeach()

# Another process that reads the clipboard at every change, as a clipboard
# manager does.
add_executable(clipboard_monitor WIN32 tests/helpers/clipboard_monitor.cpp)
add_dependencies(paste_slot_tests clipboard_monitor)

# A window of another process that records the keys it gets; as "mstsc.exe"
# it stands for a Remote Desktop window.
add_executable(key_recorder WIN32 tests/helpers/key_recorder.cpp)
add_executable(remote_desktop_client WIN32 tests/helpers/key_recorder.cpp)
set_target_properties(remote_desktop_client PROPERTIES OUTPUT_NAME mstsc)
target_compile_definitions(remote_desktop_client PRIVATE REMOTE_SESSION)
add_dependencies(typing_tests key_recorder remote_desktop_client)
add_dependencies(templates_tests key_recorder)

add_executable(screenshots tests/e2e/screenshots.cpp)
target_link_libraries(screenshots PRIVATE program_driver)

# The benchmark: the floor and the empty window program beside the driver.
add_executable(floor WIN32 bench/floor.cpp)
target_link_libraries(floor PRIVATE ws2_32)
add_executable(empty_window WIN32 bench/empty_window.cpp)
add_executable(bench bench/bench.cpp bench/Figures.cpp bench/Batches.cpp bench/Harness.cpp)
target_link_libraries(bench PRIVATE wine_support psapi)
add_dependencies(bench wenlo-scanner floor empty_window)
