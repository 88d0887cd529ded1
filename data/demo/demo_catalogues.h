// SPDX-License-Identifier: MIT
#pragma once
// The constant tables of the demo café: what the demo generator seeds, in
// the order it seeds them. Names are stored exactly as written here.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "data/enums/fixed_expense_frequency.h"
#include "data/enums/unit_type.h"
#include "data/enums/user_role.h"

namespace tarvex::demo {

// Plain aggregate row types for the tables, and the accessors that hand them out read-only. Rows
// carry no ids and point at each other by text: IngredientRow::supplier holds a SupplierRow::key,
// while a product's category, area and recipe ingredients are given by name. The string_view
// fields own nothing and need text that outlives the row. Rows are filled by position, so
// reordering fields means reordering the tables too.
struct CurrencyWalk {
  std::string_view code, name, symbol;
  double start, minimum, maximum, volatility;
};

struct AreaRow {
  std::string_view name, description;
  std::int64_t iconCode, colorValue;
};

struct DemoUserRow {
  std::string_view name;
  UserRole role;
  std::optional<std::string_view> areaName;
};

struct SupplierRow {
  std::string_view key, name, contact, phone, email, address, notes;
};

struct CategoryRow {
  std::string_view name;
  std::int64_t iconCode, colorValue;
};

struct IngredientRow {
  std::string_view name;
  double cost, stock, stockMin;
  std::string_view supplier;
  UnitType unit;
};

struct RecipePart {
  std::string_view ingredient;
  double quantity;
};

// The recipe vector owns memory, which is why products are built at run time while the other rows
// can be constexpr.
struct ProductRow {
  std::string_view name, category;
  std::optional<std::string_view> area;
  std::string_view description;
  double price;
  std::vector<RecipePart> recipe;
  double stock;
  std::int64_t stockMin;
  double weight;
  bool active;
};

struct CustomerRow {
  std::string_view name, phone, email, address;
  std::optional<std::string_view> notes;
  // In percent, so 10.0 means ten per cent; empty means no discount was agreed.
  std::optional<double> discountPct;
  int joinDaysAgo;
  double visitWeight;
};

struct FixedExpenseRow {
  std::string_view category;
  double amount;
  FixedExpenseFrequency frequency;
  // Counts periods of the frequency: 3 with monthly is once a quarter.
  std::int64_t interval;
  std::string_view scheduleData, description;
};

struct BusinessProfile {
  std::string_view name, address, phone, taxId;
};

// In percent: 8.25 on a net 100.00.
inline constexpr double kDemoTaxRate = 8.25;
inline constexpr std::string_view kDemoTaxName = "Sales Tax";

const BusinessProfile& demoBusiness();
std::span<const CurrencyWalk> demoForeignCurrencies();  ///< EUR, then GBP
std::span<const AreaRow> demoAreas();
std::span<const DemoUserRow> demoUsers();
std::span<const SupplierRow> demoSuppliers();
std::span<const CategoryRow> demoProductCategories();
std::span<const IngredientRow> demoIngredients();
const std::vector<ProductRow>& demoProducts();
std::span<const CustomerRow> demoCustomers();
std::span<const FixedExpenseRow> demoFixedExpenses();
std::string_view demoIngredientDescription(std::string_view name);

}  // namespace tarvex::demo
