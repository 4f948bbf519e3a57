# framework_plugin_test(TARGET): what a framework plug-in's test program needs
# beyond barsandtone_add_test: the test support headers, the sanitizers'
# runtimes to preload into the frameworks' own programs, and the suppressions
# of the frameworks' own allocations.
function(framework_plugin_test target)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/..)
  set(preload "")
  foreach(pair address:asan undefined:ubsan thread:tsan)
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 sanitizer)
    list(GET pair 1 runtime)
    if(BARSANDTONE_SANITIZE MATCHES ${sanitizer})
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=lib${runtime}.so
                      OUTPUT_VARIABLE file OUTPUT_STRIP_TRAILING_WHITESPACE)
      list(APPEND preload ${file})
    endif()
  endforeach()
  list(JOIN preload ":" preload)
  target_compile_definitions(${target} PRIVATE FRAMEWORK_TOOL_PRELOAD="${preload}")
  if(BARSANDTONE_SANITIZE)
    # Whole allocation stacks, so that the suppressions name the frameworks'
    # functions rather than whole libraries.
    set_tests_properties(${target} PROPERTIES ENVIRONMENT
      "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_FUNCTION_LIST_DIR}/FrameworkLeaks.txt:print_suppressions=0")
  endif()
endfunction()
