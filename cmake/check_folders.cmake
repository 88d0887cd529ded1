# The one scan the source checks share: tarvex_check_folder lists in `bad`
# each file below ROOT/<folder> whose text matches a pattern, as
# "<file> (<what>): <matches>"; tarvex_fail_if_bad ends the check with them.
cmake_policy(SET CMP0007 NEW)
set(bad "")

function(tarvex_check_folder folder regex what)
  file(GLOB_RECURSE files ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cc)
  foreach(f IN LISTS files)
    file(READ ${f} text)
    string(REGEX MATCHALL "${regex}" hits "${text}")
    if(hits)
      list(REMOVE_DUPLICATES hits)
      list(JOIN hits "  " found)
      file(RELATIVE_PATH name ${ROOT} ${f})
      list(APPEND bad "${name} (${what}): ${found}")
    endif()
  endforeach()
  set(bad "${bad}" PARENT_SCOPE)
endfunction()

function(tarvex_fail_if_bad title)
  if(bad)
    list(JOIN bad "\n" text)
    message(FATAL_ERROR "${title}:\n${text}")
  endif()
endfunction()
