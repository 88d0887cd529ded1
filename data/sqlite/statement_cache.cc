// SPDX-License-Identifier: MIT
#include "data/sqlite/statement_cache.h"

namespace tarvex::sqlite {

Statement& StatementCache::prepare(std::string_view sql) {
  auto it = statements_.find(std::string(sql));
  if (it == statements_.end()) {
    it = statements_.emplace(std::string(sql), Statement(connection_, sql)).first;
  } else {
    it->second.tryReset();
    it->second.clearBindings();
  }
  return it->second;
}

}  // namespace tarvex::sqlite
