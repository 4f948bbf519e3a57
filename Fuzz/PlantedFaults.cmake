# Copies of the module with one plainly wrong line each, which the fuzz stage
# drives with ImportEntryFuzzer: the target must report every one with the
# promise it breaks, or it would pass a module that is wrong. They are built
# with the fuzz targets and nothing else uses them.

# barsandtone_plant_fault(NAME FILE ORIGINAL PLANTED PROMISE): the module built
# again with the one occurrence of ORIGINAL in Src/FILE replaced by PLANTED;
# PROMISE is the text of the broken promise the fuzz target must report.
function(barsandtone_plant_fault name file original planted promise)
  set(source ${PROJECT_SOURCE_DIR}/Src/${file})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(FIND "${text}" "${original}" first)
  string(FIND "${text}" "${original}" last REVERSE)
  if(first EQUAL -1 OR NOT first EQUAL last)
    message(FATAL_ERROR "The planted fault ${name} needs exactly one \"${original}\" in "
                        "Src/${file}: plant it anew in Fuzz/PlantedFaults.cmake.")
  endif()
  string(REPLACE "${original}" "${planted}" text "${text}")
  set(planted_source ${CMAKE_CURRENT_BINARY_DIR}/${name}/${file})
  file(WRITE ${planted_source}.new "${text}")
  file(COPY_FILE ${planted_source}.new ${planted_source} ONLY_IF_DIFFERENT)
  file(REMOVE ${planted_source}.new)

  # The module's own target, with the planted file in place of the original.
  get_target_property(sources BarsAndTone SOURCES)
  list(FIND sources ${source} at)
  list(REMOVE_AT sources ${at})
  list(INSERT sources ${at} ${planted_source})
  add_library(${name} MODULE ${sources})
  foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS LINK_LIBRARIES
                   LINK_OPTIONS PREFIX CXX_VISIBILITY_PRESET VISIBILITY_INLINES_HIDDEN)
    get_target_property(value BarsAndTone ${property})
    if(NOT value MATCHES "-NOTFOUND$")
      set_property(TARGET ${name} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  # What the planted file includes from beside the original.
  get_filename_component(source_dir ${source} DIRECTORY)
  target_include_directories(${name} PRIVATE ${source_dir})
  # The module's generated sources (its resources) are made by its own build.
  add_dependencies(${name} BarsAndTone)
  add_dependencies(fuzzers ${name})
  set_property(GLOBAL APPEND PROPERTY barsandtone_planted_faults
               "${name}|$<TARGET_FILE:${name}>|${promise}")
endfunction()

barsandtone_plant_fault(PlantedHalfTone AudioRequests.cpp
  "const int64_t count = request.sampleCount;"
  "const int64_t count = request.sampleCount / 2;"
  "every requested sample is written")
barsandtone_plant_fault(PlantedWrongBarColour FrameRenderer.cpp
  "FillFlat(frame, frameHeight, rect, row.color, *format);"
  "FillFlat(frame, frameHeight, rect, &row == &(*format->layout)[2] ? row.color ^ 1u : row.color, *format);"
  "every pixel holds the colour of the rectangle that covers it")
barsandtone_plant_fault(PlantedOneSampleClip ClipInfo.cpp
  "record.audioDuration = ClipDurationSamples(copy->sampleRate);"
  "record.audioDuration = ClipDurationSamples(copy->sampleRate) > 0 ? 1 : 0;"
  "the clip lasts five seconds at its sample rate")

# One line a plant for the stage: NAME|MODULE FILE|PROMISE.
get_property(planted_faults GLOBAL PROPERTY barsandtone_planted_faults)
list(JOIN planted_faults "\n" planted_faults)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/PlantedFaults.txt CONTENT "${planted_faults}\n")
