// SPDX-License-Identifier: MIT
#pragma once
// The interceptor of every mode. Each hand-over first writes the audit entry
// for the signed-in user, then routes its operations by the mode read at that
// moment:
//   server  one change-log row each, then one change event through the held
//           SyncServer; failures are logged and swallowed (the write stays);
//   client  one command each through the session's command gateway; a refused
//           or failed command (also: not connected) is raised to the caller;
//   local   nothing leaves the device.
// On a server and a client the audit entry itself travels first, as a create
// of "auditLog".
#include <optional>
#include <string>

#include "core/providers/provider_container.h"
#include "data/enums/audit_action.h"
#include "data/tables/audit_logs.h"
#include "network/sync/command.h"
#include "network/sync/sync_interceptor.h"

namespace tarvex {

class SyncWriteInterceptor : public SyncInterceptor {
 public:
  /// What an audit entry says about a write. With `oldValues` the details are
  /// the changed fields ({"changes": …}) and nothing is written when none
  /// changed; a reason that is not blank goes first, after "Motivo: ".
  struct AuditNote {
    std::optional<std::string> details{};
    std::optional<Json> oldValues{};
    std::optional<Json> newValues{};
    std::optional<std::string> reason{};
  };

  /// Reads the mode, database, sign-in, session and server holder from
  /// `container` at each call; lives no longer than it.
  explicit SyncWriteInterceptor(ProviderContainer& container);

  /// Routes one operation by the current mode.
  /// @throw std::runtime_error in client mode: the gateway's error, or "Sync failed".
  Task<void> onOperation(Operation operation) override;

  /// Writes the audit entry and, on a server or client, carries it; its id,
  /// or none (nothing changed, nobody signed in, the write failed). Never raises.
  Task<std::optional<std::string>> logAudit(AuditAction action, std::optional<std::string> entityId,
                                            std::string entityType, AuditNote note);

  /// The command of an operation: its id, type, entity and data unchanged,
  /// its timestamp. An edit or delete of a protected kind carries the user's
  /// reason under "auditReason", which the server requires.
  static Command operationToCommand(const Operation& operation, const std::optional<std::string>& auditReason);
  /// The value an audit entry shows for a setting: never the logo image nor
  /// the access point's password, at most 200 characters of anything else.
  static std::string redactSettingValue(const std::string& key, const std::string& value);
  /// The data an "auditLog" operation carries (the reason stays on the device).
  static Json auditLogData(const AuditLog& entry);

  // ---- Catalog -------------------------------------------------------------------
  Task<void> syncProductStockDelta(std::string productId, double delta) override;
  Task<void> syncIngredientStockDelta(std::string ingredientId, double delta) override;

  // ---- Purchasing and stock --------------------------------------------------------
  Task<void> syncSupplier(Supplier supplier, bool isUpdate = false) override;
  Task<void> syncSupplierDelete(std::string id) override;

  // ---- Business configuration --------------------------------------------------------
  Task<void> syncCurrency(Currency currency, bool isUpdate = false) override;
  Task<void> syncCurrencyDelete(std::string id) override;
  Task<void> syncTax(Tax tax, bool isUpdate = false) override;
  Task<void> syncTaxDelete(std::string id) override;
  Task<void> syncCustomer(Customer customer, bool isUpdate = false) override;
  Task<void> syncCustomerDelete(std::string id) override;
  Task<void> syncAppSetting(std::string key, std::string value) override;

 private:
  /// onOperation, with the reason of a protected edit or delete for the command.
  Task<void> route(Operation operation, std::optional<std::string> auditReason);
  Task<void> sendToServer(Operation operation, std::optional<std::string> auditReason);
  Task<void> logAndBroadcast(Operation operation);
  /// The pattern of a hand-over with one operation: the audit entry, then the operation.
  Task<void> handOver(AuditAction action, Operation operation, AuditNote note);

  ProviderContainer& container_;
};

}  // namespace tarvex
