# What the module carries as resources, one entry "TYPE|NAME|FILE" each, FILE
# holding the resource's bytes (as they stand, or as hex text when it ends in
# .hex). The Linux module embeds them as notes; the Windows module compiles
# them into its resource section, with the version block and the manifest.
include(${PROJECT_SOURCE_DIR}/cmake/ResourceBytes.cmake)
set(resource_bytes_dir ${CMAKE_BINARY_DIR}/Resources)

# "PIPL" 16000: the plug-in property list the host reads before it loads the
# module, one "KEY|KIND|VALUE" row a property, in file order.
set(property_list_vendor 7ZQK)
set(property_list
  "kind|code|IMPT"                                                  # an importer
  "name|pascal|$$$/Sorvane/Importers/Talvek/Name=HD Bars and Tone"  # display name key
  "eMNA|pascal|PLOV HD Bars and Tone"                               # match name
  "catg|pascal|Importer"                                            # category
  "wx86|text|xFilter"                                               # entry-point name
  "8664|text|xFilter"                                               # entry-point name
  "ePVR|bytes|02000100"
  "eSVR|bytes|03000000"
  "eVER|bytes|00003000")
barsandtone_property_list_hex(${property_list_vendor} property_list_hex ${property_list})
barsandtone_write_hex(${resource_bytes_dir}/PIPL16000.hex "${property_list_hex}")

# "TYPE" 1000 and "IMPT" 1000: the registration records.
barsandtone_code_hex(IMPT importer_code_hex)
barsandtone_write_hex(${resource_bytes_dir}/TYPE1000.hex "0000${importer_code_hex}\n")
barsandtone_write_hex(${resource_bytes_dir}/IMPT1000.hex "00005242\n")

set(module_resources
  "PIPL|16000|${resource_bytes_dir}/PIPL16000.hex"
  "TYPE|1000|${resource_bytes_dir}/TYPE1000.hex"
  "IMPT|1000|${resource_bytes_dir}/IMPT1000.hex"
  "VESK|TONESETTINGSWITHIDENTIFIERSDIALOG|${CMAKE_CURRENT_LIST_DIR}/ToneSettingsWithIdentifiersDialog.vesk")

# The version block and the manifest exist on Windows only. The file version
# is the product version with the build number as its fourth part.
if(WIN32)
  set(module_build_number 1)
  set(module_file_name BarsAndTone${CMAKE_SHARED_MODULE_SUFFIX})
  set(module_manifest ${CMAKE_CURRENT_LIST_DIR}/BarsAndTone.manifest)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/VersionInfo.rc.in ${resource_bytes_dir}/VersionInfo.rc
                 @ONLY)
endif()
