// SPDX-License-Identifier: MIT
#pragma once
// The generic live queries: "getById:<entity>" (parameter "id"),
// "getByCode:<entity>" ("code") and "filterByName:<entity>" ("query").
#include <optional>
#include <string_view>

#include "core/values/value_type.h"

namespace tarvex {

class DatabaseSession;

/// The most rows a name filter answers.
inline constexpr int kNameFilterLimit = 500;

/// Worker-side. The rows (a lookup: none or one), or none when the name is
/// not a generic query this server knows, for the catalogue to try. A
/// parameter that is not a text fails the query.
std::optional<Json> tryGenericQuery(DatabaseSession& session, std::string_view queryType, const Json& params);

}  // namespace tarvex
