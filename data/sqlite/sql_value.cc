// SPDX-License-Identifier: MIT
#include "data/sqlite/sql_value.h"

#include <cstdio>

namespace tarvex::sqlite {

// Turns a value into text for messages, one visitor overload for each alternative; a blob shows
// only its size.
std::string describe(const SqlValue& value) {
  struct Visitor {
    std::string operator()(std::nullptr_t) const { return "NULL"; }
    std::string operator()(std::int64_t v) const { return std::to_string(v); }
    std::string operator()(double v) const {
      char buffer[32];
      // 17 significant digits identify a double exactly: 0.1 prints as 0.10000000000000001. The
      // longest result fits in 32 bytes.
      std::snprintf(buffer, sizeof buffer, "%.17g", v);
      return buffer;
    }
    std::string operator()(const std::string& v) const { return "'" + v + "'"; }
    std::string operator()(const Bytes& v) const { return "<" + std::to_string(v.size()) + " bytes>"; }
  };
  return std::visit(Visitor{}, value);
}

}  // namespace tarvex::sqlite
