# The core's unit tests, built for both targets.
add_executable(core_tests
  tests/native/scan_rules_test.cpp
  tests/native/scan_handler_test.cpp
  tests/native/startup_init_test.cpp
  tests/native/config_rules_test.cpp
  tests/native/address_text_test.cpp
  tests/native/read_buffer_test.cpp
  tests/native/ui_rules_test.cpp
  tests/native/ui_texts_test.cpp
  tests/native/key_sequence_test.cpp
  tests/native/delivery_test.cpp
  tests/native/paste_slot_rules_test.cpp
  tests/native/gathering_test.cpp
  tests/native/line_framer_test.cpp
  tests/native/batch_run_test.cpp
  tests/native/paced_typing_test.cpp
  tests/native/shaped_output_test.cpp
  tests/native/http_test.cpp
  tests/native/readers_test.cpp
  tests/native/output_template_test.cpp
  tests/native/encoding_test.cpp
  tests/native/allow_list_test.cpp
  tests/native/log_test.cpp
  tests/native/log_writer_test.cpp
  tests/native/adapter_choice_test.cpp
  tests/native/dpi_test.cpp
  tests/native/text_rules_test.cpp)
target_compile_definitions(core_tests PRIVATE SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(core_tests PRIVATE core GTest::gtest_main)
