// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/providers/notifier.h"
#include "core/utils/text_normalizer.h"

namespace tarvex {

/// The text of a list's search field, as typed (not trimmed), empty at the start.
class SearchText : public Notifier<std::string> {
 public:
  SearchText() : Notifier(std::string()) {}
  void set(std::string text) { setState(std::move(text)); }
  /// Empties the text; gives the empty text.
  std::string clear() {
    setState(std::string());
    return state();
  }
};

/// The items whose name holds the query, case and accents folded on both
/// sides, in their order; every item for an empty query.
template <class T>
std::vector<T> namesMatching(const std::vector<T>& items, const std::string& query) {
  if (query.empty()) return items;
  std::vector<T> found;
  for (const T& item : items) {
    if (TextNormalizer::fuzzyContains(item.name, query)) found.push_back(item);
  }
  return found;
}

}  // namespace tarvex
