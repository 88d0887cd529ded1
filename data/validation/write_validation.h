// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/validation/column_rule.h"
#include "data/validation/given_value.h"
#include "data/validation/invalid_data_exception.h"

namespace tarvex {

inline constexpr std::string_view kNotNullableMessage =
    "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.";
inline constexpr std::string_view kRequiredMessage = "This value was required, but isn't present";

/// Answers what a write gives for a column (by SQL name), or nullopt when it is absent.
using GivenColumnLookup = std::function<std::optional<GivenValue>(std::string_view sqlName)>;

/// @brief Tests the values of one write against a table's column rules.
///
/// Inserts and replaces pass inserting = true; updates and the update half of
/// an upsert pass false. Converted columns are skipped. Returns the failed
/// columns in declared order, empty when the write is acceptable.
std::vector<ColumnFailure> validateWrite(std::span<const ColumnRule> rules, const GivenColumnLookup& given,
                                         bool inserting);

/// @brief validateWrite, then refuse the write when anything failed.
/// @throw InvalidDataException naming the values by their text form.
void ensureWritable(std::span<const ColumnRule> rules, const GivenColumnLookup& given, bool inserting,
                    const std::function<std::string()>& valuesText);

}  // namespace tarvex
