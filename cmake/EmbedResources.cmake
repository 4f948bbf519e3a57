# barsandtone_embed_resources(TARGET ENTRIES...): makes a Linux module file carry
# resources, each entry "TYPE|NAME|FILE" with FILE holding the resource's bytes
# unchanged. They become ELF notes of the module (see kelcore/ResourceNotes.h),
# which kelcore's GetBinaryFromModule finds in the loaded module and the host
# kit reads from the file.
function(barsandtone_embed_resources target)
  set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${target}Resources.list)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}Resources.cpp)
  set(lines "")
  set(files "")
  foreach(entry ${ARGN})
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 2 file)
    list(APPEND files ${file})
    string(APPEND lines "${entry}\n")
  endforeach()
  file(WRITE ${manifest}.new "${lines}")
  file(COPY_FILE ${manifest}.new ${manifest} ONLY_IF_DIFFERENT)
  file(REMOVE ${manifest}.new)
  set(generator ${PROJECT_SOURCE_DIR}/cmake/GenerateResourceNotes.cmake)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -DOUTPUT=${output} -P ${generator}
    DEPENDS ${manifest} ${files} ${generator}
    COMMENT "Embedding the resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
