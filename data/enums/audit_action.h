// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "data/enums/enum_support.h"

namespace tarvex {

/// The action recorded by an audit-log entry.
enum class AuditAction {
  create,
  update,
  delete_,  // stored "delete"
  login,
  logout,
  sale,
  return_,
  purchase,
  stockAdjustment,
  settingsChange,
  openWorkingTurn,
  closeWorkingTurn,
  comandaCreate,
  comandaUpdate,
  comandaCancel,
  preSaleCreate,
  preSalePay,
  preSaleCancel,
  assignAreas,
  cartAction,
  exportData,
  importData,
  printTicket,
  printDocument,
};

template <>
struct EnumTraits<AuditAction> {
  static constexpr std::string_view typeName = "AuditAction";
  static constexpr std::array<std::string_view, 24> names{
      "create", "update", "delete", "login", "logout", "sale", "return_", "purchase", "stockAdjustment", "settingsChange", "openWorkingTurn", "closeWorkingTurn", "comandaCreate", "comandaUpdate", "comandaCancel", "preSaleCreate", "preSalePay", "preSaleCancel", "assignAreas", "cartAction", "exportData", "importData", "printTicket", "printDocument",
  };
};

/// The member's text in the current language.
std::string label(AuditAction member);
/// The message key of the member's label.
std::string_view labelKey(AuditAction member);

/// Exact name ("return_", not "return"); create when none matches.
AuditAction auditActionFromDbValue(std::string_view text);

}  // namespace tarvex
