// SPDX-License-Identifier: MIT
#include "data/enums/entity_type.h"

namespace tarvex {

namespace {

// Resolves entity names by folding both the text and the member names to ASCII lower case; the
// throwing lookup wraps the optional one.
std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

std::optional<EntityType> entityTypeFromNameOrNull(std::string_view text) {
  std::string wanted = lowerAscii(text);
  // The replacement is folded too, because it is compared with folded names: "Return" becomes
  // "return", then "salereturn", which matches saleReturn.
  if (wanted == "return") wanted = lowerAscii("saleReturn");
  for (EntityType member : enumValues<EntityType>()) {
    if (lowerAscii(enumName(member)) == wanted) return member;
  }
  return std::nullopt;
}

EntityType entityTypeFromName(std::string_view text) {
  if (auto member = entityTypeFromNameOrNull(text)) return *member;
  throw UnsupportedOperation("Unknown entity type: " + std::string(text));
}

}  // namespace tarvex
