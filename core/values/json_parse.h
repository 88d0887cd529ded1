// SPDX-License-Identifier: MIT
#pragma once
// JSON text read into the same tree, value kinds and all, that
// nlohmann::ordered_json::parse makes, made faster for the messages a
// session reads (a checkout's lines, numbers and plain texts): a text with
// nothing unusual (no escape, no duplicate key, no number out of range, no
// byte-order mark) is read in one pass; anything else, errors included, is
// left to the library, so what it answers or throws is the library's.
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tarvex {

/// @throw nlohmann::ordered_json::exception (a parse or range error) as the library's parse does.
nlohmann::ordered_json parseJson(std::string_view text);

/// A key given twice in one object of a text that must not repeat one.
class DuplicateJsonKey : public std::invalid_argument {
 public:
  explicit DuplicateJsonKey(const std::string& key)
      : std::invalid_argument("The key \"" + key + "\" is given twice"), key_(key) {}
  const std::string& key() const noexcept { return key_; }

 private:
  std::string key_;
};

/// As parseJson, but a key given twice in one object is refused instead of
/// the library's rule (the last one wins): what the sender meant is unknown.
/// @throw DuplicateJsonKey; nlohmann::ordered_json::exception as parseJson.
nlohmann::ordered_json parseJsonWithUniqueKeys(std::string_view text);

}  // namespace tarvex
