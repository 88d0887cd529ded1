// SPDX-License-Identifier: MIT
// What the writes of master data, users and payroll stored: catalog,
// suppliers, currencies, taxes, customers, expenses and their categories,
// users with their modules and areas, payroll runs with their lines and
// payroll settings.
#include "network/providers/stored_rows.h"

#include <utility>

#include "core/values/format_real.h"
#include "network/providers/sync_hand_over_data.h"
#include "network/server/queries/entity_serializers.h"
#include "network/sync/app_setting_keys.h"

namespace tarvex::stored_rows {

using hand_over::dateOrNull;
using hand_over::orNull;
using hand_over::without;

namespace {

// Shared builder behind the catalog, contact, tax, expense, user and payroll run changes below.
// The one isUpdate flag goes both to storedRow and to upsertAuditAction, so the change and its
// audit entry are derived from the same answer. A reason, when given, ends up twice: in the audit
// entry and as the change's commandReason.
StoredChange upserted(bool isUpdate, std::string entityType, std::string id, Json row, std::string details,
                      std::optional<std::string> reason = std::nullopt) {
  StoredChange change = storedRow(isUpdate, std::move(entityType), std::move(id), std::move(row),
                                  ChangeAudit{.action = upsertAuditAction(isUpdate), .details = std::move(details),
                                              .reason = reason});
  // The audit entry above took a copy of the reason, so the move has to come last. Moved any
  // earlier, the audit would be built from a moved-from value.
  change.commandReason = std::move(reason);
  return change;
}

}  // namespace

// ---- Catalog -------------------------------------------------------------------

// A product or ingredient as it travels: every stored image in full, no creation or update time.
StoredChange of(const Product& product, bool isUpdate) {
  return upserted(isUpdate, "product", product.id,
                  without(product.toWire(/*includeImages=*/true), {"imageCount", "createdAt", "updatedAt"}),
                  product.name);
}

StoredChange of(const Ingredient& ingredient, bool isUpdate) {
  // Keep this list of left-out keys in step with the product's: both rows carry their images, so
  // neither sends a count of them.
  return upserted(isUpdate, "ingredient", ingredient.id,
                  without(ingredient.toWire(/*includeImages=*/true), {"imageCount", "createdAt", "updatedAt"}),
                  ingredient.name);
}

StoredChange of(const ProductCategory& category, bool isUpdate) {
  return upserted(isUpdate, "productCategory", category.id, category.toWire(), category.name);
}

// ---- Suppliers and customers ------------------------------------------------------

StoredChange of(const Supplier& supplier, bool isUpdate) {
  // The two times are taken out of the row here, as they are for customers; the name serves as the
  // audit text.
  return upserted(isUpdate, "supplier", supplier.id, without(supplier.toWire(), {"createdAt", "updatedAt"}),
                  supplier.name);
}

StoredChange of(const Customer& customer, bool isUpdate) {
  return upserted(isUpdate, "customer", customer.id, without(customer.toWire(), {"createdAt", "updatedAt"}),
                  customer.name);
}

// ---- Business configuration --------------------------------------------------------

StoredChange of(const Currency& currency, bool isUpdate) {
  // Code and name are joined for the audit: code "EUR" with name "Euro" reads "EUR - Euro". The
  // row itself keeps them as toWire wrote them.
  return upserted(isUpdate, "currency", currency.id, currency.toWire(), currency.code + " - " + currency.name);
}

StoredChange of(const Tax& tax, bool isUpdate) {
  // Written out key by key instead of through a toWire, so a new tax field travels only once it is
  // added here. The optional fields keep their key even when they hold no value.
  Json row{{"id", tax.id},
           {"name", tax.name},
           {"rate", tax.rate},
           {"isActive", tax.isActive},
           {"startDate", dateOrNull(tax.startDate)},
           {"endDate", dateOrNull(tax.endDate)},
           {"note", orNull(tax.note)},
           {"iconCode", orNull(tax.iconCode)},
           {"colorValue", orNull(tax.colorValue)}};
  // The rate goes in front of the percent sign as it is stored, with no multiplication by 100.
  return upserted(isUpdate, "tax", tax.id, std::move(row), tax.name + " - " + formatReal(tax.rate) + "%");
}

// ---- Expenses --------------------------------------------------------------------

StoredChange of(const Expense& expense, bool isUpdate, std::optional<std::string> reason) {
  // The one overload of this name here that accepts a reason, which upserted places on both the
  // audit and the command. The audit text pairs category and amount, so "Rent" with 1200.5 reads
  // "Rent: 1200.50".
  return upserted(isUpdate, "expense", expense.id, expense.toWire(),
                  expense.category + ": " + formatFixed(expense.amount, 2), std::move(reason));
}

StoredChange of(const ExpenseCategory& category, bool isUpdate) {
  return upserted(isUpdate, "expenseCategory", category.id, category.toWire(), category.name);
}

// No reason can be given here, so upserted falls back to nullopt and both reason fields stay
// empty.
StoredChange of(const FixedExpense& fixedExpense, bool isUpdate) {
  return upserted(isUpdate, "fixedExpense", fixedExpense.id, fixedExpense.toWire(),
                  fixedExpense.category + ": " + formatFixed(fixedExpense.amount, 2));
}

// ---- Users ---------------------------------------------------------------------

StoredChange of(const User& user, const std::vector<TarvexModules>& modules, bool isUpdate) {
  // The modules are not part of the User object, so the caller has to pass the user's current list
  // for the row to show it.
  Json row = without(userToJson(user, modules), {"createdAt", "updatedAt"});
  // Credentials must not leave with the row. The removal works by key name, so a credential that
  // userToJson writes under another key has to be added to this list.
  for (const char* secret : {"password", "pin", "passwordHash"}) row.erase(secret);
  return upserted(isUpdate, "user", user.id, std::move(row), user.name);
}

// Sends the user's complete list of areas, not what was added or removed, which is why the change
// is keyed by the user's id. An empty vector still produces a change, with an empty areaIds array.
StoredChange userAreas(const std::string& userId, const std::vector<std::string>& areaIds) {
  std::string listed;
  // The separator is added once something is already listed: "a1" and "a2" become "a1, a2", with
  // no comma at either end.
  for (const std::string& id : areaIds) listed += (listed.empty() ? "" : ", ") + id;
  return StoredChange{.kind = OperationType::update,
                      .entityType = "userArea",
                      .entityId = userId,
                      .row = Json{{"userId", userId}, {"areaIds", areaIds}},
                      .audit = ChangeAudit{.action = AuditAction::assignAreas, .details = "Áreas: " + listed}};
}

// ---- Payroll ---------------------------------------------------------------------

StoredChanges payrollRun(const PayrollRun& run, const std::vector<PayrollItem>& items, bool isUpdate,
                         const std::optional<std::string>& reason, const std::vector<std::string>& removedItemIds) {
  // The run leads the list and is the one change here with an audit entry. isUpdate affects this
  // change alone; the lines below have fixed kinds.
  StoredChanges changes{upserted(isUpdate, "payrollRun", run.id, run.toWire(), "Payroll run " + run.id, reason)};
  // A line taken off the run goes as a delete: resending the remaining lines
  // alone would leave it on every other terminal.
  for (const std::string& id : removedItemIds) {
    // A delete needs no row, just the line's id. It repeats the run's reason, since the reason is
    // read per change and not taken from the head of the list.
    changes.push_back({.kind = OperationType::delete_, .entityType = "payrollItem", .entityId = id,
                       .commandReason = reason});
  }
  for (const PayrollItem& item : items) {
    // Lines go as create even when the run itself is an update, so a line that stays on an edited
    // run is sent again under its own id.
    changes.push_back({.kind = OperationType::create, .entityType = "payrollItem", .entityId = item.id,
                       .row = item.toWire(), .commandReason = reason});
  }
  return changes;
}

// There is no isUpdate flag: a first save and a later one both go as update. The change is keyed
// by the config's own id, while the audit text names the user.
StoredChange of(const EmployeePayrollConfigData& config) {
  return StoredChange{.kind = OperationType::update,
                      .entityType = "payrollConfig",
                      .entityId = config.id,
                      .row = config.toWire(),
                      .audit = ChangeAudit{.action = AuditAction::update, .details = "Payroll config " + config.userId}};
}

// ---- Settings ------------------------------------------------------------------

StoredChange appSetting(const std::string& key, const std::string& value) {
  // The key doubles as the entity id, so two writes of one setting address the same entity. The
  // row holds the value as given; the wording of the audit is left to settingAuditDetails.
  return StoredChange{.kind = OperationType::update,
                      .entityType = "appSetting",
                      .entityId = key,
                      .row = Json{{"key", key}, {"value", value}},
                      .audit = ChangeAudit{.action = AuditAction::settingsChange, .details = settingAuditDetails(key, value)}};
}

}  // namespace tarvex::stored_rows
