# Reads the module's export table with objdump and fails unless it holds one
# function, xImportEntry, by name at ordinal 1. Run by CTest with OBJDUMP and MODULE.
execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} could not read ${MODULE}")
endif()
set(expected
  "Ordinal Base[ \t]+1\n"
  "Export Address Table[ \t]+00000001\n"
  "\\[Name Pointer/Ordinal\\] Table[ \t]+00000001\n"
  "\\[Ordinal/Name Pointer\\] Table\n[ \t]+\\[ +0\\] xImportEntry\n\n")
foreach(pattern ${expected})
  if(NOT dump MATCHES "${pattern}")
    message(FATAL_ERROR "The export table of ${MODULE} does not match '${pattern}':\n${dump}")
  endif()
endforeach()
message(STATUS "One export, xImportEntry, at ordinal 1")
