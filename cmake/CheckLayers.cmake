# Checks every #include "..." of every layer's headers and sources against the declared layers:
# a file may include files of the layers its own layer reaches (itself, what it uses, and so
# on down). Includes of files outside every layer (tests, third-party) are not judged.
#
# At configure time Layers.cmake calls brick_check_layers(); the "layering" test runs
#   cmake -DTABLE=<build>/BrickLayers.cmake -DSOURCE_DIR=<source> -P cmake/CheckLayers.cmake
# so that an include added since the last configuration is caught too.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# The layer of a path: the one that declares its folder or the nearest folder above it (read from
# the owner_<folder> variables of the caller); empty outside every layer.
function(brick_layer_of path out)
  get_filename_component(dir ${path} DIRECTORY)
  while(dir)
    if(DEFINED owner_${dir})
      set(${out} ${owner_${dir}} PARENT_SCOPE)
      return()
    endif()
    get_filename_component(dir ${dir} DIRECTORY)
  endwhile()
  set(${out} "" PARENT_SCOPE)
endfunction()

function(brick_check_layers table source_dir mode)
  include(${table})
  foreach(name ${BRICK_LAYERS})
    foreach(d ${BRICK_LAYER_DIRS_${name}})
      set(owner_${d} ${name})
    endforeach()
  endforeach()
  set(problems "")
  set(count 0)
  foreach(name ${BRICK_LAYERS})
    set(globs)
    foreach(d ${BRICK_LAYER_DIRS_${name}})
      list(APPEND globs ${source_dir}/${d}/*.h ${source_dir}/${d}/*.cpp)
    endforeach()
    file(GLOB_RECURSE files RELATIVE ${source_dir} ${globs})
    foreach(f ${files})
      # Only the files this layer owns (not those of a layer declared inside its folders).
      brick_layer_of(${f} file_layer)
      if(NOT file_layer STREQUAL name)
        continue()
      endif()
      file(STRINGS ${source_dir}/${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
      foreach(line ${includes})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" inc "${line}")
        brick_layer_of(${inc} inc_layer)
        if(inc_layer AND NOT inc_layer IN_LIST BRICK_LAYER_REACH_${name})
          string(APPEND problems "\n  ${f}: #include \"${inc}\": layer ${name} does not use ${inc_layer}")
          math(EXPR count "${count} + 1")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(count GREATER 0)
    message(${mode} "${count} include(s) against the declared layers (see the top CMakeLists.txt "
                    "and docs/architecture.md):${problems}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND TABLE)
  brick_check_layers(${TABLE} ${SOURCE_DIR} FATAL_ERROR)
  message(STATUS "layering: every include follows the declared layers")
endif()
