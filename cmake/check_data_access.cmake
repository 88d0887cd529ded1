# Fails when SQL or the database worker's side leaks above data/ and network/:
# repositories/ and presentation/ hold no SQL text and run no statement of
# their own (a read or a write is a DAO's), and presentation/ composes no
# worker-side DAO step (an operation of several steps is a repository's write,
# commitLocalWrite). Names the file and the line that break it.
#   cmake -DROOT=<source tree> -P check_data_access.cmake
set(sql_text "\"[ \t]*(SELECT|INSERT|UPDATE|DELETE|REPLACE|WITH|CREATE|DROP|ALTER|PRAGMA)[ \t(]")
set(statements "customSelect|customStatement|customUpdate|session\\.(select|execute|prepare)\\(")
set(worker_side "DatabaseSession|runInTransaction|commitWithHandOver|commitLocalWrite|[A-Za-z]+Dao::[a-zA-Z]+On\\(")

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

tarvex_check_folder(repositories "${sql_text}|${statements}" "SQL")
tarvex_check_folder(presentation "${sql_text}|${statements}" "SQL")
tarvex_check_folder(presentation "${worker_side}" "worker-side step")
if(bad)
  list(JOIN bad "\n" text)
  message(FATAL_ERROR "Database work above the data layer (move it into a DAO or the area's repository):\n${text}")
endif()
