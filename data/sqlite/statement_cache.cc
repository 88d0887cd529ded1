// SPDX-License-Identifier: MIT
#include "data/sqlite/statement_cache.h"

namespace tarvex::sqlite {

Statement& StatementCache::prepare(std::string_view sql) {
  if (auto found = index_.find(sql); found != index_.end()) {
    entries_.splice(entries_.begin(), entries_, found->second);
    Statement& statement = found->second->statement;
    statement.tryReset();
    statement.clearBindings();
    return statement;
  }
  Statement statement(connection_, sql);  // throws before anything changes
  entries_.push_front(Entry{std::string(sql), std::move(statement)});
  try {
    index_.emplace(entries_.front().sql, entries_.begin());
  } catch (...) {
    entries_.pop_front();
    throw;
  }
  evictBeyondCapacity();
  return entries_.front().statement;
}

void StatementCache::evictBeyondCapacity() noexcept {
  // A statement mid-result is someone's open cursor: it stays, and the next
  // older one goes instead.
  auto it = entries_.end();
  while (entries_.size() > capacity_ && it != entries_.begin()) {
    --it;
    if (it == entries_.begin()) break;  // the statement being handed out
    if (it->statement.isBusy()) continue;
    index_.erase(it->sql);
    it = entries_.erase(it);
  }
}

void StatementCache::clear() noexcept {
  index_.clear();
  entries_.clear();
}

}  // namespace tarvex::sqlite
