// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/dao.h"
#include "data/enums/return_reason.h"
#include "data/models/returns_summary.h"
#include "data/tables/returns.h"
#include "data/types/date_time.h"

namespace tarvex {

class DatabaseSession;

/// One returned line: the sale line and the units taken back.
struct ReturnItemInput {
  std::string saleItemId{};
  std::int64_t quantity = 0;

  bool operator==(const ReturnItemInput&) const = default;
};

/// A return with its items.
struct SaleReturnWithItems {
  SaleReturn saleReturn;
  std::vector<SaleReturnItem> items;

  bool operator==(const SaleReturnWithItems&) const = default;
};

/// Which returns the watched list shows; every condition is optional.
struct ReturnFilter {
  std::optional<DateTime> startDate{};  ///< created_at at or after
  std::optional<DateTime> endDate{};    ///< created_at at or before
  std::optional<ReturnReason> reason{};
  std::optional<std::string> userId{};
  /// notes, sale id or return id LIKE "%text%" (as typed); none or empty: no filter.
  std::optional<std::string> searchQuery{};
};

/// A return as createReturn stores it.
struct NewReturn {
  std::string id{};
  std::string saleId{};
  std::vector<ReturnItemInput> items{};
  ReturnReason reason{};
  std::optional<std::string> notes{};
  std::string userId{};
};

/// What a sale charged per unit of its line totals: `saleTotal / lineTotalsSum`
/// when the sum is above 0, else 1. Spreads a sale-level discount or tax over
/// the returned lines.
double returnProrationRatio(double lineTotalsSum, double saleTotal) noexcept;

/// @brief The sale returns. Reached as `AppDatabase::returnsDao()`.
///
/// A return puts its units back into stock (recipe ingredients included),
/// counts them as returned on the sale's lines, refunds the prorated share of
/// the sale's total and adds it to the sale's returned total; deleting the
/// return undoes all of it. Each of the two is one transaction (a savepoint
/// inside an open one). The upserts store another terminal's rows without any
/// of these effects. Database and validation errors pass through unchanged.
class ReturnsDao : public Dao {
 public:
  using Dao::Dao;

  /// Records the return of `items` (each naming a line of the sale) and
  /// answers its new id. The refund is the sum of each line's prorated unit
  /// amount times the units, rounded to cents once, limited to what the sale
  /// has not refunded yet and never below 0.
  /// @throw Refusal, with nothing changed:
  ///   sNoHayArticulosParaDevolver for no items,
  ///   sLaCantidadADevolverDebeSerPositiva for a quantity below 1,
  ///   sNoSeEncontroElArticuloDeLaVenta for a line not of the sale,
  ///   "No se puede devolver más de lo vendido. Disponible: <n>" when a line
  ///   has fewer unreturned units (counting the earlier items of the same call).
  Task<std::string> createReturn(std::string saleId, std::vector<ReturnItemInput> items, ReturnReason reason,
                                 std::optional<std::string> notes, std::string userId);
  /// createReturn's worker-side form, in a savepoint of its own, for a job
  /// that records a return among other writes; it notes the tables it writes.
  /// The caller checks that there are items.
  static void createReturnOn(DatabaseSession& session, const NewReturn& request);

  /// Takes the returned units out of stock again (unguarded: stock may go
  /// below 0), lowers the lines' returned quantities (kept within 0..999999)
  /// and the sale's returned total, and deletes the return with its items;
  /// the returns deleted (0 for an unknown id, with nothing changed).
  Task<int> deleteSaleReturn(std::string id);
  /// deleteSaleReturn's worker-side form, for a job that deletes a return
  /// among other writes; it notes the tables it writes.
  static int deleteSaleReturnOn(DatabaseSession& session, const std::string& id);

  /// Sets the reason and the notes (none clears them); the rows changed.
  Task<int> updateReturn(std::string id, std::optional<std::string> notes, ReturnReason reason);
  /// updateReturn's worker-side form; it notes "sale_returns".
  static int updateReturnOn(DatabaseSession& session, const std::string& id, const std::optional<std::string>& notes,
                            ReturnReason reason);

  // The reads below have worker-side forms (…On) for jobs and for the sync
  // server's live queries; the async and watch forms run them.

  Task<std::optional<SaleReturnWithItems>> getReturnWithItems(std::string id);
  /// The return's items, in the database's order.
  Task<std::vector<SaleReturnItem>> getReturnItems(std::string returnId);
  static std::vector<SaleReturnItem> getReturnItemsOn(DatabaseSession& session, const std::string& returnId);
  Task<std::vector<SaleReturnItem>> getAllReturnItems();
  /// Every return, newest first.
  Task<std::vector<SaleReturn>> getAllReturns();
  static std::vector<SaleReturn> getAllReturnsOn(DatabaseSession& session);
  /// The returns matching the filter, newest first; again after writes to `sale_returns`.
  Stream<std::vector<SaleReturn>> watchAllReturns(ReturnFilter filter = {});
  static std::vector<SaleReturn> returnsMatchingOn(DatabaseSession& session, const ReturnFilter& filter);
  /// Count and refunded money per reason in the period, largest refund first.
  Stream<ReturnsSummary> watchReturnsSummary(std::optional<DateTime> startDate = std::nullopt,
                                             std::optional<DateTime> endDate = std::nullopt);
  static ReturnsSummary returnsSummaryOn(DatabaseSession& session, std::optional<DateTime> startDate,
                                         std::optional<DateTime> endDate);

  /// Stores another terminal's row as it is, in one transaction: inserted when
  /// no row has its id, else its given columns written over the stored row.
  /// No stock, returned quantity or total changes.
  /// @throw std::invalid_argument when the id is absent.
  Task<void> upsertSaleReturn(SaleReturnsCompanion values);
  /// As upsertSaleReturn, for one item row.
  Task<void> upsertSaleReturnItem(SaleReturnItemsCompanion values);
  /// Deletes one item row and nothing else; the rows deleted.
  Task<int> deleteSaleReturnItem(std::string id);
  /// The three's worker-side forms, for the replica's jobs; they note the table.
  static void upsertSaleReturnOn(DatabaseSession& session, const SaleReturnsCompanion& values);
  static void upsertSaleReturnItemOn(DatabaseSession& session, const SaleReturnItemsCompanion& values);
  static int deleteSaleReturnItemOn(DatabaseSession& session, const std::string& id);
};

}  // namespace tarvex
