// SPDX-License-Identifier: MIT
#include "core/values/value_type.h"

namespace tarvex::detail {

void failJson(std::string_view where, std::string_view expected, const Json& got) {
  throw std::invalid_argument(std::string(where) + ": expected " + std::string(expected) + ", got " +
                              (got.is_null() ? std::string("null") : got.dump()));
}

}  // namespace tarvex::detail
