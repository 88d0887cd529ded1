# Fails when SQL leaks out of data/ or the database worker's side above
# network/: no folder but data/ holds SQL text or runs a statement of its own
# (a read or a write is a DAO's or a DAO step's, data/daos/), and
# presentation/ composes no worker-side DAO step (an operation of several
# steps is a repository's write, commitLocalWrite). Names the file and what
# in it breaks the rule.
#   cmake -DROOT=<source tree> -P check_data_access.cmake
set(sql_text "\"[ \t]*(SELECT|INSERT|UPDATE|DELETE|REPLACE|WITH|CREATE|DROP|ALTER|PRAGMA)[ \t(]")
set(statements "customSelect|customStatement|customUpdate|session\\.(select|execute|prepare)\\(")
set(worker_side "DatabaseSession|runInTransaction|commitWithHandOver|commitLocalWrite|[A-Za-z]+Dao::[a-zA-Z]+On\\(")

include(${CMAKE_CURRENT_LIST_DIR}/check_folders.cmake NO_POLICY_SCOPE)

foreach(folder core network repositories presentation features app engine launcher)
  tarvex_check_folder(${folder} "${sql_text}|${statements}" "SQL")
endforeach()
tarvex_check_folder(presentation "${worker_side}" "worker-side step")
tarvex_fail_if_bad("Database work outside the data layer (move it into a DAO or a DAO step of data/daos/)")
