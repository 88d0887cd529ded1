// SPDX-License-Identifier: MIT
#pragma once
// The reads of a client-mode repository that holds the query manager alone
// (no command gateway, no image index): a live or one-shot query whose rows
// are read with the row type's JSON reader. A row it cannot read fails the
// whole result.
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/async/task.h"
#include "core/streams/combinators.h"
#include "core/streams/stream.h"
#include "core/values/value_type.h"
#include "data/types/date_time.h"
#include "network/client/remote_query_manager.h"

namespace tarvex {

/// Each row of a result read with `read`, in order.
template <class Read>
std::vector<std::invoke_result_t<Read&, const Json&>> rowsReadWith(const QueryRows& rows, Read read) {
  std::vector<std::invoke_result_t<Read&, const Json&>> objects;
  objects.reserve(rows.size());
  for (const Json& row : rows) objects.push_back(read(row));
  return objects;
}

template <class Row>
std::vector<Row> rowsFromQuery(const QueryRows& rows) {
  return rowsReadWith(rows, [](const Json& row) { return Row::fromJson(row); });
}

/// A live query registered now; its last listener's cancel withdraws it.
/// @throw StateError when the query cannot be sent.
template <class Row>
Stream<std::vector<Row>> watchRemoteRows(RemoteQueryManager& queries, std::string queryName,
                                         std::optional<Json> params = std::nullopt) {
  return map(queries.watchQuery(std::move(queryName), std::move(params)), &rowsFromQuery<Row>);
}

/// The first result of the query; the manager stays alive until it arrives.
/// @throw the query's errors (not connected, "queryOnce timeout for …"), a row it cannot read.
template <class Row>
Task<std::vector<Row>> queryRemoteRows(std::shared_ptr<RemoteQueryManager> queries, std::string queryName,
                                       std::optional<Json> params = std::nullopt) {
  auto pending = queries->queryOnce(std::move(queryName), std::move(params));
  const QueryRows rows = co_await std::move(pending);
  co_return rowsFromQuery<Row>(rows);
}

/// Sets `key` to the date as local ISO-8601 text when there is one: the form
/// the server's filters read.
inline void putDateParam(Json& params, const char* key, const std::optional<DateTime>& date) {
  if (date) params[key] = date->toIso8601();
}

}  // namespace tarvex
