// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "core/async/task.h"
#include "data/daos/dao.h"
#include "data/enums/pre_sale_status.h"
#include "data/tables/pre_sales.h"

namespace tarvex {

class DatabaseSession;

/// What a pre-sale creation may fix instead of reusing or computing it.
struct CreatePreSaleOptions {
  std::optional<std::string> id{};      ///< given: always inserted under it
  std::optional<std::string> saleId{};
  PreSaleStatus status = PreSaleStatus::active;  ///< not active: always inserted
};

/// @brief The pre-sale of each cart: the record of the sale the cart will
/// become, active while the cart is open, then paid (with its sale) or
/// cancelled. Reached as `AppDatabase::preSalesDao()`.
///
/// Refusals throw a Refusal whose texts name statuses by their
/// stored names, and write nothing. Forced calls skip every check and write
/// the row with that id, if any.
class PreSalesDao : public Dao {
 public:
  using Dao::Dao;

  /// The id of the cart's newest active pre-sale when one exists and neither
  /// an id nor another status is given; otherwise inserts a new pre-sale (a
  /// new UUID unless given) and answers its id. An existing id fails on the key.
  Task<std::string> createPreSale(std::optional<std::string> cartInstanceId, CreatePreSaleOptions options = {});
  /// createPreSale's worker-side step; callers announce "pre_sales".
  static std::string createPreSaleOn(DatabaseSession& session, const std::optional<std::string>& cartInstanceId,
                                     const CreatePreSaleOptions& options = {});

  /// The cart instance's newest active pre-sale (by `created_at`, then by the
  /// order of storing).
  Task<std::optional<PreSale>> getPreSaleByCartInstanceId(std::string cartInstanceId);
  static std::optional<PreSale> getPreSaleByCartInstanceIdOn(DatabaseSession& session,
                                                             const std::string& cartInstanceId);
  Task<std::optional<PreSale>> getPreSaleById(std::string id);
  /// getPreSaleById's worker-side form.
  static std::optional<PreSale> selectPreSaleOn(DatabaseSession& session, const std::string& id);

  /// Sets status paid, the sale id and `updated_at`, in one transaction.
  /// @throw Refusal "Pre-venta no encontrada: <id>" or "No se puede
  ///        marcar como pagada una pre-venta en estado <status>" unless the
  ///        pre-sale is active (without force).
  Task<void> markAsPaid(std::string id, std::string saleId, bool force = false);
  /// markAsPaid's worker-side step (a refusal writes nothing); callers announce "pre_sales".
  static void markAsPaidOn(DatabaseSession& session, const std::string& id, const std::string& saleId,
                           bool force = false);
  /// Sets status cancelled and `updated_at`, keeping the sale id, in one transaction.
  /// @throw Refusal "Pre-venta no encontrada: <id>" or "No se puede
  ///        cancelar una pre-venta en estado <status>" unless the pre-sale is
  ///        active (without force).
  Task<void> markAsCancelled(std::string id, bool force = false);
  /// markAsCancelled's worker-side step (a refusal writes nothing); callers announce "pre_sales".
  static void markAsCancelledOn(DatabaseSession& session, const std::string& id, bool force = false);
  /// Sets status active, clears the sale id and sets `updated_at`, whatever the
  /// former status.
  Task<void> resetToActive(std::string id);
  /// resetToActive's worker-side step; callers announce "pre_sales".
  static void resetToActiveOn(DatabaseSession& session, const std::string& id);
};

}  // namespace tarvex
