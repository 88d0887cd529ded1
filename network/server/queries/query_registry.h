// SPDX-License-Identifier: MIT
#pragma once
// The distinct live queries (one per query type and parameter object) and who
// watches each. A subscription is a session's connection id with the query id
// the client chose; the pair is what an unwatch names, so one session never
// ends another's subscription.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/values/value_type.h"

namespace tarvex {

struct QuerySubscription {
  std::string connectionId;
  std::string queryId;
  bool operator==(const QuerySubscription&) const = default;
};

struct QueryEntry {
  std::string queryType;
  Json params;  // an object: the first subscriber's parameters
  std::vector<QuerySubscription> subscriptions;  // in order of subscription
  std::optional<Json> lastRows;                  // the result last sent; none before the first evaluation
  bool awaitsRefresh = false;                    // a change it depends on came after lastRows; its re-run is due
  /// Its rows leave out the audit entries about pay: the result of the
  /// sessions that may not see pay, apart from an administrator's.
  bool withoutPayroll = false;

  /// The query type alone without parameters; else the type, "?" and the
  /// parameters as name=JSON text joined by "&", names in ascending UTF-16
  /// order: parameter objects that are JSON-equal in any key order share a key.
  static std::string computeKey(const std::string& queryType, const Json& params);
  /// As above, marked for a result without pay.
  static std::string computeKey(const std::string& queryType, const Json& params, bool withoutPayroll);
  std::string key() const { return computeKey(queryType, params, withoutPayroll); }
};

class QueryRegistry {
 public:
  /// The entry under the request's key (made when new), with the subscription appended.
  std::shared_ptr<QueryEntry> subscribe(const std::string& connectionId, const Json& params,
                                        const std::string& queryId, const std::string& queryType,
                                        bool withoutPayroll = false);
  /// Removes the first subscription of that connection with that query id, in
  /// registry order; an entry left without subscribers goes. Gives the entry
  /// while it still has subscribers, else none.
  std::shared_ptr<QueryEntry> unsubscribe(const std::string& connectionId, const std::string& queryId);
  /// Removes every subscription of the connection; gives the keys of the
  /// entries that went with them.
  std::vector<std::string> unsubscribeAll(const std::string& connectionId);
  /// All entries in the order they were made.
  std::vector<std::shared_ptr<QueryEntry>> entries() const;

 private:
  void remove(const std::string& key);

  std::vector<std::string> order_;
  std::unordered_map<std::string, std::shared_ptr<QueryEntry>> byKey_;
};

}  // namespace tarvex
