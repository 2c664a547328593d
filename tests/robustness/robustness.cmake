# The helper that the crash and I/O error tests kill and starve.
add_executable(quivo_crash_driver ${CMAKE_CURRENT_SOURCE_DIR}/robustness/crash_driver.cpp)
target_link_libraries(quivo_crash_driver PRIVATE quivo_test_support)
add_dependencies(quivo_tests quivo_crash_driver)
target_compile_definitions(quivo_tests PRIVATE
  QUIVO_CRASH_DRIVER="$<TARGET_FILE:quivo_crash_driver>"
  QUIVO_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
target_sources(quivo_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/robustness/crash_harness.cpp)
