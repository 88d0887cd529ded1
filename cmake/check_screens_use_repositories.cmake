# Fails when a screen reads a data-access object instead of its area's
# repository: features/ names no DAO provider and includes no DAO header
# (the value types beside them, data/daos/steps/, are allowed).
file(GLOB_RECURSE files ${ROOT}/features/*.h ${ROOT}/features/*.cc)
set(bad "")
foreach(f IN LISTS files)
  file(STRINGS ${f} hits REGEX "[a-zA-Z]+DaoProvider|[a-zA-Z]+Dao\\(\\)|#include[ \t]*\"data/daos/[a-z_]+\\.h\"")
  if(hits)
    list(APPEND bad "${f}: ${hits}")
  endif()
endforeach()
if(bad)
  list(JOIN bad "\n" text)
  message(FATAL_ERROR "A screen reads a data-access object (use the area's repository provider):\n${text}")
endif()
