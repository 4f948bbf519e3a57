# What the module carries as resources, one entry "TYPE|NAME|FILE" each, FILE
# holding the resource's bytes. The Linux module embeds them as notes; the
# Windows module compiles them from the resource script.
set(module_resources)
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/ToneSettingsWithIdentifiersDialog.vesk)
  list(APPEND module_resources
    "VESK|TONESETTINGSWITHIDENTIFIERSDIALOG|${CMAKE_CURRENT_LIST_DIR}/ToneSettingsWithIdentifiersDialog.vesk")
endif()
