// SPDX-License-Identifier: MIT
#include "data/sqlite/transaction.h"

#include <sqlite3.h>

#include <cassert>
#include <stdexcept>

#include "data/sqlite/connection.h"

namespace tarvex::sqlite {
namespace {

// Runs transactions and savepoints as SQL statements on a borrowed connection, which must outlive
// both guards. The constructors open the scope, and done_ tells the destructors whether there is
// still work to undo. commit() and release() set it after their statement succeeds, the rollbacks
// before theirs.
const char* beginStatement(TransactionBehavior behavior) {
  switch (behavior) {
    case TransactionBehavior::immediate: return "BEGIN IMMEDIATE";
    case TransactionBehavior::exclusive: return "BEGIN EXCLUSIVE";
    case TransactionBehavior::deferred: break;
  }
  return "BEGIN";
}

std::string quoteIdentifier(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) {
    quoted += c;
    // Doubles an embedded quote, so a"b becomes "a""b" and stays one identifier.
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

}  // namespace

Transaction::Transaction(Connection& connection, TransactionBehavior behavior) : connection_(connection) {
  connection_.execKept(beginStatement(behavior));
}

Transaction::~Transaction() {
  if (!done_) {
    [[maybe_unused]] const int rc = connection_.tryExecKept("ROLLBACK");
    // Bug: a rollback can only fail when SQLite already ended the transaction.
    assert(rc == SQLITE_OK || connection_.autocommit());
  }
}

void Transaction::commit() {
  if (done_) throw std::logic_error("transaction already ended");
  connection_.execKept("COMMIT");
  // Reached only when COMMIT succeeded; after a throw the destructor still rolls back.
  done_ = true;
}

void Transaction::rollback() {
  if (done_) throw std::logic_error("transaction already ended");
  // Set first, so that the destructor does not repeat a ROLLBACK that threw.
  done_ = true;
  connection_.execKept("ROLLBACK");
}

Savepoint::Savepoint(Connection& connection, std::string name)
    : connection_(connection), quotedName_(quoteIdentifier(name)) {
  connection_.execKept("SAVEPOINT " + quotedName_);
}

Savepoint::~Savepoint() {
  if (!done_) {
    connection_.tryExecKept("ROLLBACK TO " + quotedName_);
    // ROLLBACK TO undoes the changes but keeps the savepoint open, so RELEASE must follow to
    // remove it.
    connection_.tryExecKept("RELEASE " + quotedName_);
  }
}

void Savepoint::release() {
  if (done_) throw std::logic_error("savepoint already ended");
  connection_.execKept("RELEASE " + quotedName_);
  done_ = true;
}

void Savepoint::rollback() {
  if (done_) throw std::logic_error("savepoint already ended");
  done_ = true;
  connection_.execKept("ROLLBACK TO " + quotedName_);
  connection_.execKept("RELEASE " + quotedName_);
}

}  // namespace tarvex::sqlite
