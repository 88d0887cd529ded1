# Fails when SQL or the database worker's side leaks above data/ and network/:
# repositories/ and presentation/ hold no SQL text and run no statement of
# their own (a read or a write is a DAO's), and presentation/ composes no
# worker-side DAO step (an operation of several steps is a repository's write,
# commitLocalWrite). Names the file and the line that break it.
#   cmake -DROOT=<source tree> -P check_data_access.cmake
set(sql_text "\"[ \t]*(SELECT|INSERT|UPDATE|DELETE|REPLACE|WITH|CREATE|DROP|ALTER|PRAGMA)[ \t(]")
set(statements "customSelect|customStatement|customUpdate|session\\.(select|execute|prepare)\\(")
set(worker_side "DatabaseSession|runInTransaction|commitWithHandOver|commitLocalWrite|[A-Za-z]+Dao::[a-zA-Z]+On\\(")

include(${CMAKE_CURRENT_LIST_DIR}/check_folders.cmake NO_POLICY_SCOPE)

tarvex_check_folder(repositories "${sql_text}|${statements}" "SQL")
tarvex_check_folder(presentation "${sql_text}|${statements}" "SQL")
tarvex_check_folder(presentation "${worker_side}" "worker-side step")
tarvex_fail_if_bad("Database work above the data layer (move it into a DAO or the area's repository)")
