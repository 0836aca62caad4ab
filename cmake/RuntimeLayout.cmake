# The build tree lays out the binaries that are installed as the install
# does, under the build folder: the tool in CMAKE_INSTALL_BINDIR, the
# libraries in CMAKE_INSTALL_LIBDIR. Their RUNPATH, made of $ORIGIN-relative
# entries only, is then right in both places and is never rewritten. (CMake's
# other way, a build RUNPATH of absolute folders edited at install, pads it
# with an empty entry, which the loader takes for the current folder.)

# zorkrn_lay_out_as_installed(<target> <folder> [<library folder>...]): builds
# <target> into <folder> (relative to the prefix, as installed), with a
# RUNPATH that finds each <library folder> (the same) from there.
function(zorkrn_lay_out_as_installed target folder)
  set(runpath "")
  foreach(libraries IN LISTS ARGN)
    file(RELATIVE_PATH relative /prefix/${folder} /prefix/${libraries})
    if(relative STREQUAL "")
      list(APPEND runpath "$ORIGIN")
    else()
      list(APPEND runpath "$ORIGIN/${relative}")
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(output RUNTIME_OUTPUT_DIRECTORY)
  else()
    set(output LIBRARY_OUTPUT_DIRECTORY)
  endif()
  set_target_properties(${target} PROPERTIES
    ${output} ${PROJECT_BINARY_DIR}/${folder}
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "${runpath}")
endfunction()

# zorkrn_list_linked_binaries(<file>): writes the path of every program and
# shared library that the build links, one a line, into <file> (for the test
# of their RUNPATHs). Call it once every folder has been added.
function(zorkrn_list_linked_binaries file)
  set(folders ${PROJECT_SOURCE_DIR})
  set(binaries "")
  while(folders)
    list(POP_FRONT folders folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
        list(APPEND binaries "$<TARGET_FILE:${target}>")
      endif()
    endforeach()
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
  endwhile()
  list(JOIN binaries "\n" lines)
  file(GENERATE OUTPUT ${file} CONTENT "${lines}\n")
endfunction()
