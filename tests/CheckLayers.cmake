# Fails when a source file of one layer includes a header of a layer above it,
# and, inside a layer split into families (subfolders), when a file directly
# in the layer folder includes a family's header (only the gate files may) or
# a family includes another family's header.
# cmake -DLAYERS=base,platform,... -DSOURCE_DIR=<repository>
#       [-DFAMILY_LAYERS=ui,...] [-DFAMILY_GATES=ui/WindowFactory.cpp,...] -P CheckLayers.cmake
# LAYERS is the order of the top CMakeLists.txt, bottom first. Every include,
# quoted or angled, is read; a quoted one is found beside the including file
# first, then from the repository root, as the compiler finds it.
cmake_policy(VERSION 3.20)
if(NOT LAYERS OR NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DLAYERS=<bottom,...,top> -DSOURCE_DIR=<repository> "
                      "[-DFAMILY_LAYERS=<layer,...>] [-DFAMILY_GATES=<file,...>] -P CheckLayers.cmake")
endif()
string(REPLACE "," ";" LAYERS "${LAYERS}")
string(REPLACE "," ";" FAMILY_LAYERS "${FAMILY_LAYERS}")
string(REPLACE "," ";" FAMILY_GATES "${FAMILY_GATES}")
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

# The family of a path below a family layer: its first subfolder, or "" for
# a file directly in the layer folder.
function(family_of path result)
  string(REPLACE "/" ";" parts "${path}")
  list(LENGTH parts depth)
  if(depth GREATER 2)
    list(GET parts 1 family)
  else()
    set(family "")
  endif()
  set(${result} "${family}" PARENT_SCOPE)
endfunction()

set(violations)
set(checked 0)
set(read 0)
list(LENGTH LAYERS layer_count)
foreach(layer ${LAYERS})
  list(FIND LAYERS ${layer} rank)
  list(FIND FAMILY_LAYERS ${layer} has_families)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp
       ${SOURCE_DIR}/${layer}/*.c)
  foreach(file ${files})
    math(EXPR checked "${checked} + 1")
    get_filename_component(file_dir ${SOURCE_DIR}/${file} DIRECTORY)
    family_of(${file} file_family)
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${includes})
      math(EXPR read "${read} + 1")
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" included "${line}")
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"" AND EXISTS ${file_dir}/${included})
        get_filename_component(resolved ${file_dir}/${included} ABSOLUTE)
        file(RELATIVE_PATH included ${SOURCE_DIR} ${resolved})
      endif()
      if(NOT included MATCHES "/")
        continue()
      endif()
      string(REGEX REPLACE "/.*$" "" folder "${included}")
      list(FIND LAYERS "${folder}" included_rank)
      if(included_rank GREATER rank)
        list(APPEND violations "${file} (${layer}) includes ${folder}/: ${line}")
      elseif(folder STREQUAL layer AND has_families GREATER -1)
        family_of(${included} included_family)
        if(included_family STREQUAL "" OR included_family STREQUAL file_family)
          continue()
        endif()
        if(file_family STREQUAL "")
          if(NOT "${file}" IN_LIST FAMILY_GATES)
            list(APPEND violations "${file} (${layer}/) includes the family ${layer}/${included_family}/: ${line}")
          endif()
        else()
          list(APPEND violations
               "${file} (${layer}/${file_family}/) includes the family ${layer}/${included_family}/: ${line}")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no sources found under ${SOURCE_DIR} for the layers ${LAYERS}")
endif()
if(violations)
  list(JOIN violations "\n" report)
  message(FATAL_ERROR "includes that run upward or across families:\n${report}")
endif()
message(STATUS "${checked} files of ${layer_count} layers, ${read} includes: each includes only its own layer and "
               "those below, and no family of ${FAMILY_LAYERS} another's")
