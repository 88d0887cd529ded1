# Fails when a folder of data/ includes a folder above it. The folders, lowest
# first; each may include itself and those before it. A subfolder listed here
# (daos/steps) is a folder of its own; any other subfolder belongs to its parent.
# Keep in step with the table in ARCHITECTURE.md.
#
#   cmake -DROOT=<source dir> [-DGENERATED=<build dir>/generated] -P check_data_layering.cmake
#
# GENERATED adds the generated sources (tables, enumerations, getters), each
# judged by the folder it is generated into.
set(order
  types utils validation sqlite session enums converters tables models
  daos/steps database daos demo providers)

# Sets `out` to the position in `order` of the folder holding `rel` (a path
# below data/), or -1 when no declared folder holds it.
function(data_folder_rank rel out)
  set(best -1)
  set(bestLength 0)
  set(rank 0)
  foreach(folder IN LISTS order)
    string(LENGTH "${folder}/" length)
    string(SUBSTRING "${rel}" 0 ${length} head)
    if(head STREQUAL "${folder}/" AND length GREATER bestLength)
      set(best ${rank})
      set(bestLength ${length})
    endif()
    math(EXPR rank "${rank} + 1")
  endforeach()
  set(${out} ${best} PARENT_SCOPE)
endfunction()

set(roots ${ROOT}/data)
if(GENERATED AND EXISTS ${GENERATED}/data)
  list(APPEND roots ${GENERATED}/data)
endif()

set(bad "")
foreach(base IN LISTS roots)
  file(GLOB_RECURSE files ${base}/*.h ${base}/*.cc ${base}/*.inc)
  foreach(f IN LISTS files)
    file(RELATIVE_PATH rel ${base} ${f})
    data_folder_rank("${rel}" own)
    if(own LESS 0)
      list(APPEND bad "${f}: its folder is not in the declared order")
      continue()
    endif()
    file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]data/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]data/([^>\"]*)[>\"].*$" "\\1" target "${line}")
      data_folder_rank("${target}" rank)
      if(rank LESS 0)
        list(APPEND bad "${f}: ${line} (a folder not in the declared order)")
      elseif(rank GREATER own)
        list(APPEND bad "${f}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(bad)
  list(JOIN order " < " orderText)
  list(JOIN bad "\n" text)
  message(FATAL_ERROR "A data/ folder includes one above it (order: ${orderText}):\n${text}")
endif()
