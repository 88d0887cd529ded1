// SPDX-License-Identifier: MIT
#include "network/server/queries/query_registry.h"

#include <algorithm>

namespace tarvex {
namespace {

// UTF-8 to UTF-16 code units, for ordering parameter names as a client does;
// a malformed byte counts as its own unit.
std::u16string utf16Units(const std::string& text) {
  std::u16string units;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // The leading bits give the sequence length: 0xC3 starts with 110, so 2. A continuation byte
    // such as 0xA9 in this place gives 0.
    const int length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
    // A sequence cut off by the end of the text is also taken byte by byte, which keeps text[i +
    // k] below within bounds.
    if (length == 0 || i + length > text.size()) {
      units.push_back(byte);
      ++i;
      continue;
    }
    // The mask strips the length bits. For 0xC3 0xA9 it is 0x1F, leaving 3; then (3 << 6) | 0x29
    // gives 0xE9.
    char32_t point = length == 1 ? byte : byte & (0x7F >> length);
    for (int k = 1; k < length; ++k) point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (point >= 0x10000) {
      // Points above 0xFFFF become a surrogate pair: 0x1F600 leaves 0xF600, giving 0xD83D and
      // 0xDE00. Such a name sorts before one starting with 0xE000, unlike in byte order.
      point -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(point));
    }
    i += length;
  }
  return units;
}

}  // namespace

// For type "q" and the parameters {"b":2,"a":"x"} the key is q?a="x"&b=2.
std::string QueryEntry::computeKey(const std::string& queryType, const Json& params) {
  if (!params.is_object() || params.empty()) return queryType;
  std::vector<std::pair<std::u16string, std::string>> names;
  for (const auto& [name, value] : params.items()) names.emplace_back(utf16Units(name), name);
  std::sort(names.begin(), names.end());
  std::string key = queryType + "?";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) key += "&";
    key += names[i].second + "=" + params.at(names[i].second).dump();
  }
  return key;
}

std::string QueryEntry::computeKey(const std::string& queryType, const Json& params, bool withoutPayroll) {
  // No JSON text ends in the mark, and no query type that holds a "#" is
  // watched (QueryService): the two keys never meet.
  return withoutPayroll ? computeKey(queryType, params) + "#withoutPayroll" : computeKey(queryType, params);
}

std::shared_ptr<QueryEntry> QueryRegistry::subscribe(const std::string& connectionId, const Json& params,
                                                     const std::string& queryId, const std::string& queryType,
                                                     bool withoutPayroll) {
  const std::string key = QueryEntry::computeKey(queryType, params, withoutPayroll);
  // A new key gets a null pointer here, which the next test detects. The reference stays valid
  // because nothing else touches the map before the return.
  auto& entry = byKey_[key];
  if (!entry) {
    // Parameters that are no object are stored as an empty one. Both compute to the bare query
    // type, so key() still gives the key the entry is filed under.
    entry = std::make_shared<QueryEntry>(QueryEntry{.queryType = queryType,
                                                    .params = params.is_object() ? params : Json::object(),
                                                    .withoutPayroll = withoutPayroll});
    order_.push_back(key);
  }
  // Repeats are not merged: subscribing the same pair twice takes two unsubscribe calls to undo.
  entry->subscriptions.push_back(QuerySubscription{connectionId, queryId});
  return entry;
}

std::shared_ptr<QueryEntry> QueryRegistry::unsubscribe(const std::string& connectionId, const std::string& queryId) {
  const QuerySubscription wanted{connectionId, queryId};
  for (const std::string& key : order_) {
    std::shared_ptr<QueryEntry> entry = byKey_.at(key);
    auto& subscriptions = entry->subscriptions;
    auto found = std::find(subscriptions.begin(), subscriptions.end(), wanted);
    if (found == subscriptions.end()) continue;
    subscriptions.erase(found);
    if (!subscriptions.empty()) return entry;
    // key() builds a fresh string, so remove() does not receive a reference into order_ while
    // erasing from it. The return must follow at once, since the loop's iterators are no longer
    // valid.
    remove(entry->key());
    return nullptr;
  }
  return nullptr;
}

std::vector<std::string> QueryRegistry::unsubscribeAll(const std::string& connectionId) {
  std::vector<std::string> removed;
  for (const std::string& key : order_) {
    auto& subscriptions = byKey_.at(key)->subscriptions;
    std::erase_if(subscriptions, [&](const QuerySubscription& s) { return s.connectionId == connectionId; });
    if (subscriptions.empty()) removed.push_back(key);
  }
  // Removal waits until the loop above has ended, because remove() changes order_, which that loop
  // walks.
  for (const std::string& key : removed) remove(key);
  return removed;
}

// The vector is a copy, so a caller may unsubscribe while walking it; the entries are shared, so
// changes made to them show in the registry.
std::vector<std::shared_ptr<QueryEntry>> QueryRegistry::entries() const {
  std::vector<std::shared_ptr<QueryEntry>> all;
  all.reserve(order_.size());
  for (const std::string& key : order_) all.push_back(byKey_.at(key));
  return all;
}

// Both containers must lose the key together: the other methods call byKey_.at() for keys in
// order_, and it throws for a missing one.
void QueryRegistry::remove(const std::string& key) {
  byKey_.erase(key);
  std::erase(order_, key);
}

}  // namespace tarvex
