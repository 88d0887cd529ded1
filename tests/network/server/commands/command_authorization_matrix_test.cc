// SPDX-License-Identifier: MIT
// Who may create, update and delete each kind of record over the server, for
// every role with the modules it is given by default, written down here on
// its own: a change of the authorization table shows up as a difference, and
// a new entity type fails until its row is decided here.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "data/enums/enum_support.h"
#include "network/server/commands/command_authorization.h"

namespace tarvex {
namespace {

// The staff roles by letter: M manager, C cashier, W waiter, K kitchen (area
// worker). An administrator may do everything; "" is the administrator alone.
constexpr std::string_view kFloor = "MCW";             // who sells at the till (the pos module)
constexpr std::string_view kFloorAndKitchen = "MCWK";  // also the kitchen board (the comandas module)
constexpr std::string_view kBackOffice = "M";          // stock, purchases, expenses, customers' records
constexpr std::string_view kAdmin = "";

struct Row {
  std::string_view create, update, remove;
};

// Documents of the till and of stock are written once by whoever makes them
// and changed or removed only by an administrator (with a reason, the
// mutation policy's part). A refund takes money out of the till: the returns
// screen and the transactions list are back-office screens. Customers are
// picked at the till and may be added there; their records (and the default
// discount the till applies) are kept in the back office. Currencies, taxes,
// payment methods and preparation areas are tabs of the management hub (as
// are categories and suppliers); people and pay are the administrator's. Everybody writes the audit log,
// nobody but the administrator rewrites it.
const std::map<EntityType, Row>& expected() {
  using E = EntityType;
  static const std::map<EntityType, Row> rows = {
      {E::sale, {kFloor, kAdmin, kAdmin}},
      {E::saleItem, {kFloor, kAdmin, kAdmin}},
      {E::saleReturn, {kBackOffice, kAdmin, kAdmin}},
      {E::saleReturnItem, {kBackOffice, kAdmin, kAdmin}},
      {E::cartInstance, {kFloor, kFloor, kFloor}},
      {E::cartItem, {kFloor, kFloor, kFloor}},
      {E::preSale, {kFloor, kAdmin, kAdmin}},
      {E::workingTurn, {kFloor, kAdmin, kAdmin}},
      {E::comanda, {kFloorAndKitchen, kAdmin, kAdmin}},
      {E::comandaItem, {kFloorAndKitchen, kFloorAndKitchen, kFloorAndKitchen}},
      {E::customer, {kFloor, kBackOffice, kBackOffice}},
      {E::product, {kBackOffice, kBackOffice, kBackOffice}},
      {E::ingredient, {kBackOffice, kBackOffice, kBackOffice}},
      {E::productIngredient, {kBackOffice, kBackOffice, kBackOffice}},
      {E::productCategory, {kBackOffice, kBackOffice, kBackOffice}},
      {E::supplier, {kBackOffice, kBackOffice, kBackOffice}},
      {E::stockMovement, {kBackOffice, kAdmin, kAdmin}},
      {E::merma, {kBackOffice, kAdmin, kAdmin}},
      {E::purchase, {kBackOffice, kAdmin, kAdmin}},
      {E::purchaseItem, {kBackOffice, kAdmin, kAdmin}},
      {E::expense, {kBackOffice, kAdmin, kAdmin}},
      {E::fixedExpense, {kBackOffice, kAdmin, kAdmin}},
      {E::expenseCategory, {kBackOffice, kBackOffice, kBackOffice}},
      {E::currency, {kBackOffice, kBackOffice, kBackOffice}},
      {E::exchangeRate, {kBackOffice, kBackOffice, kBackOffice}},
      {E::tax, {kBackOffice, kBackOffice, kBackOffice}},
      {E::paymentMethod, {kBackOffice, kBackOffice, kBackOffice}},
      {E::appSetting, {kAdmin, kAdmin, kAdmin}},
      {E::user, {kAdmin, kAdmin, kAdmin}},
      {E::area, {kBackOffice, kBackOffice, kBackOffice}},
      {E::userArea, {kAdmin, kAdmin, kAdmin}},
      {E::payrollConfig, {kAdmin, kAdmin, kAdmin}},
      {E::payrollRun, {kAdmin, kAdmin, kAdmin}},
      {E::payrollItem, {kAdmin, kAdmin, kAdmin}},
      {E::auditLog, {kFloorAndKitchen, kAdmin, kAdmin}},
  };
  return rows;
}

struct Staff {
  char letter;
  UserRole role;
};
constexpr Staff kRoles[] = {{'A', UserRole::admin},
                            {'M', UserRole::manager},
                            {'C', UserRole::cashier},
                            {'W', UserRole::waiter},
                            {'K', UserRole::areaWorker}};

ActingUser withDefaultModules(UserRole role) {
  const auto modules = defaultModules(role);
  return ActingUser{ActorPrincipal{.userId = "u1", .userName = "Ana", .role = role},
                    std::vector<TarvexModules>(modules.begin(), modules.end())};
}

Command commandFor(EntityType type, PlainAction action) {
  const std::string name(enumName(type));
  switch (action) {
    case PlainAction::create: return Command::create(Json::object(), name);
    case PlainAction::update: return Command::update(Json::object(), "e1", name);
    case PlainAction::delete_: return Command::delete_("e1", name);
  }
  return Command::create(Json::object(), name);
}

TEST(CommandAuthorizationMatrixTest, EveryRoleOnEveryEntityTypeAndAction) {
  const struct {
    PlainAction action;
    const char* name;
    std::string_view Row::*allowed;
  } actions[] = {{PlainAction::create, "create", &Row::create},
                 {PlainAction::update, "update", &Row::update},
                 {PlainAction::delete_, "delete", &Row::remove}};

  for (EntityType type : enumValues<EntityType>()) {
    const auto row = expected().find(type);
    if (row == expected().end()) {
      ADD_FAILURE() << enumName(type) << ": no decision of who may write it";
      continue;
    }
    for (const auto& action : actions) {
      const std::string_view allowed = row->second.*action.allowed;
      for (const Staff& staff : kRoles) {
        const bool expectAllowed = staff.role == UserRole::admin || allowed.find(staff.letter) != std::string_view::npos;
        EXPECT_EQ(mayRun(commandFor(type, action.action), action.action, withDefaultModules(staff.role)),
                  expectAllowed)
            << enumName(staff.role) << " " << action.name << " " << enumName(type);
      }
    }
  }
}

}  // namespace
}  // namespace tarvex
