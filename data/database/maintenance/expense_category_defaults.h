// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tarvex::sqlite {
class Connection;
}

namespace tarvex {

class DatabaseSession;

/// @brief A default expense category: its name (stored in English in every
/// language), icon code point and ARGB colour.
struct ExpenseCategoryDefault {
  std::string_view name;
  std::int64_t iconCode;
  std::int64_t colorValue;
};

/// The 16 default categories, in seeding order.
std::span<const ExpenseCategoryDefault> expenseCategoryDefaults();

/// The settings key set to "true" once the default icons have been repaired.
inline constexpr std::string_view kExpenseIconRepairKey = "_expense_icon_repair_v1";

/// Inserts each default category whose exact name no row has; existing rows
/// keep their icon and colour. @throw sqlite::Exception
void seedDefaultExpenseCategories(sqlite::Connection& db);

/// The one-time repair: unless the settings flag reads "true", gives every
/// default category whose icon differs from its default the default icon and
/// colour, then sets the flag. Never throws: a failure undoes the repair, is
/// logged as a warning and leaves the flag unset for the next opening.
void repairDefaultExpenseIconsOnce(DatabaseSession& session);

}  // namespace tarvex
