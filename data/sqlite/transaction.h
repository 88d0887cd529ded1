// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace tarvex::sqlite {

class Connection;

enum class TransactionBehavior { deferred, immediate, exclusive };

/// @brief BEGIN in the constructor, ROLLBACK in the destructor unless committed.
///
/// Its statements, and those of Savepoint, are the connection's kept ones
/// (Connection::execKept): parsed once per connection, not per transaction.
///
/// A second commit() throws std::logic_error. The destructor never throws:
/// a failed rollback is asserted in debug builds and otherwise ignored.
class Transaction {
 public:
  explicit Transaction(Connection& connection, TransactionBehavior behavior = TransactionBehavior::deferred);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();

  /// @throw Exception from COMMIT; std::logic_error when already ended.
  void commit();
  /// Rolls back now. @throw std::logic_error when already ended.
  void rollback();

 private:
  Connection& connection_;
  bool done_ = false;
};

/// @brief SAVEPOINT in the constructor, rolled back and released in the
/// destructor unless released. Nests inside a transaction or another savepoint.
class Savepoint {
 public:
  Savepoint(Connection& connection, std::string name);
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  ~Savepoint();

  /// RELEASE: its changes join the enclosing transaction (or commit when none).
  void release();
  /// ROLLBACK TO and RELEASE: undoes its changes only.
  void rollback();

 private:
  Connection& connection_;
  std::string quotedName_;
  bool done_ = false;
};

}  // namespace tarvex::sqlite
