# The media frameworks' plug-ins (Host/Mlt, Host/GStreamer) and where
# `cmake --install` puts the host: the program, the module with its libraries
# and the plug-ins' real files in one folder, so that each finds the module
# beside itself; the program's command and the frameworks' plug-in folders
# hold links into it.
include(GNUInstallDirs)
set(BARSANDTONE_INSTALL_FOLDER ${CMAKE_INSTALL_LIBDIR}/barsandtone)
# The build's plug-in folders: links to the plug-ins (GST_PLUGIN_PATH, MLT_REPOSITORY).
set(BARSANDTONE_PLUGIN_FOLDER ${CMAKE_BINARY_DIR})

# barsandtone_install_link(LINK TARGET_FILE): a relative link at LINK (under
# the prefix) to TARGET_FILE (under the prefix).
function(barsandtone_install_link link target_file)
  get_filename_component(link_folder ${link} DIRECTORY)
  file(RELATIVE_PATH relative /${link_folder} /${target_file})
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${link}\")
    get_filename_component(folder \"\${link}\" DIRECTORY)
    file(MAKE_DIRECTORY \"\${folder}\")
    message(STATUS \"Installing: \${link} -> ${relative}\")
    file(CREATE_LINK \"${relative}\" \"\${link}\" SYMBOLIC)")
endfunction()

# barsandtone_framework_plugin(TARGET FOLDER): a plug-in built beside the
# module, kept to its framework's entry points (the static host libraries in
# it export nothing), linked to from FOLDER in the build and from the
# framework's folder of the same name under the installed libraries.
function(barsandtone_framework_plugin target folder)
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden
    # Loaded through a link, $ORIGIN names the link's folder: the installed
    # links sit beside the install folder (lib/mlt-7, lib/gstreamer-1.0), and
    # a link anywhere else finds it where the configured prefix puts it.
    BUILD_RPATH ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}
    INSTALL_RPATH "$ORIGIN;$ORIGIN/../barsandtone;${CMAKE_INSTALL_FULL_LIBDIR}/barsandtone")
  add_dependencies(${target} BarsAndTone)
  set(file_name ${CMAKE_SHARED_MODULE_PREFIX}${target}${CMAKE_SHARED_MODULE_SUFFIX})
  get_filename_component(framework_folder ${folder} NAME)
  file(MAKE_DIRECTORY ${folder})
  file(CREATE_LINK ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/${file_name} ${folder}/${file_name} SYMBOLIC)
  install(TARGETS ${target} LIBRARY DESTINATION ${BARSANDTONE_INSTALL_FOLDER})
  barsandtone_install_link(${CMAKE_INSTALL_LIBDIR}/${framework_folder}/${file_name}
                           ${BARSANDTONE_INSTALL_FOLDER}/${file_name})
endfunction()

# barsandtone_install_host(): the program, the module and the libraries they
# load, in the one folder; the command `barsandtone` links to the program,
# which finds the module beside its real file.
function(barsandtone_install_host)
  set(targets barsandtone BarsAndTone ORVFoundation Opalith Trelvin kelcore kelmediatypes kelui
              kelvesk kelworkspace)
  set_target_properties(${targets} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${targets} RUNTIME DESTINATION ${BARSANDTONE_INSTALL_FOLDER}
                             LIBRARY DESTINATION ${BARSANDTONE_INSTALL_FOLDER})
  barsandtone_install_link(${CMAKE_INSTALL_BINDIR}/barsandtone
                           ${BARSANDTONE_INSTALL_FOLDER}/barsandtone)
endfunction()
