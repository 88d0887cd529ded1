# Fails when a screen reads a data-access object instead of its area's
# repository: features/ names no DAO provider and includes no DAO header
# (the value types beside them, data/daos/steps/, are allowed).
include(${CMAKE_CURRENT_LIST_DIR}/check_folders.cmake NO_POLICY_SCOPE)
tarvex_check_folder(features "[a-zA-Z]+DaoProvider|[a-zA-Z]+Dao\\(\\)|#include[ \t]*\"data/daos/[a-z_]+\\.h\"" "DAO")
tarvex_fail_if_bad("A screen reads a data-access object (use the area's repository provider)")
