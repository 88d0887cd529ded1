// SPDX-License-Identifier: MIT
// Editing a completed sale. The whole edit is one worker job: the checks, the
// stock moves, the lines, the header, the working turn's totals and the
// caller's callback stand or fall together.
#include "data/daos/sales_dao.h"

#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "data/daos/dao_rows.h"
#include "data/daos/steps/house_account.h"
#include "data/daos/steps/product_stock.h"
#include "data/daos/steps/working_turn_totals.h"
#include "data/enums/enum_support.h"
#include "data/session/database_session.h"
#include "data/sqlite/transaction.h"
#include "data/tables/table_writes.h"

namespace tarvex {
namespace {

// The condition passed in is the one that must hold; false throws, so callers list their rules one
// after another and the first broken one decides which refusal comes out.
void require(bool holds, RefusalKind refusal) {
  if (!holds) throw Refusal(refusal);
}

// Sales and lines store the discount type as text, so the enum goes through here both for writing
// and for comparing with a stored value. No type stays null rather than becoming an empty name.
std::optional<std::string> discountTypeName(std::optional<DiscountType> type) {
  if (!type) return std::nullopt;
  return std::string(enumName(*type));
}

// The checks of the new header and lines that need nothing stored, in the
// order their messages take precedence.
void checkEdit(const SaleEdit& edit) {
  // Only an edit with both lists empty is refused here; one without drafts passes when it removes
  // a line.
  require(!edit.items.empty() || !edit.removedItemIds.empty(), RefusalKind::saleWithoutItems);
  // Runs ahead of the finite check, so a percentage of 150 or of infinity gets the percentage
  // refusal, while NaN compares false here and falls to the next check. Exactly 100 passes.
  require(!(edit.discountType == DiscountType::percentage && edit.discountValue > 100.0),
          RefusalKind::invalidPercentageDiscount);
  require(std::isfinite(edit.discountValue) && edit.discountValue >= 0.0, RefusalKind::invalidDiscount);
  for (const SaleEditItemDraft& draft : edit.items) {
    require(draft.quantity >= 1, RefusalKind::invalidQuantity);
    require(std::isfinite(draft.price) && draft.price >= 0.0, RefusalKind::invalidPrice);
    require(std::isfinite(draft.discountValue) && draft.discountValue >= 0.0, RefusalKind::invalidDiscount);
    require(!(draft.discountType == DiscountType::percentage && draft.discountValue > 100.0),
            RefusalKind::invalidPercentageDiscount);
    // A fixed discount may equal the line's gross() but not exceed it.
    require(!(draft.discountType == DiscountType::fixed && draft.discountValue > draft.gross()),
            RefusalKind::invalidFixedDiscount);
  }
  // Not finite counts as invalid too: an infinite total would be carried
  // into the working turn's running totals for good.
  for (double amount : {edit.subtotal, edit.total, edit.taxAmount, edit.discount}) {
    require(std::isfinite(amount) && amount >= 0.0, RefusalKind::invalidTotals);
  }
  require(std::isfinite(edit.amountPaid) && edit.amountPaid >= 0.0, RefusalKind::invalidAmountPaid);
}

// Compares with exact inequality, so the smallest difference in an amount counts as a change.
// Evidence, customer, change and tax breakdown are left out, which is why they can still be edited
// on a sale with returns.
bool headerAmountsChange(const Sale& stored, const SaleEdit& edit) {
  return edit.discount != stored.discount || discountTypeName(edit.discountType) != stored.discountType ||
         edit.discountValue != stored.discountValue || edit.amountPaid != stored.amountPaid ||
         edit.paymentMethod != stored.paymentMethod || edit.subtotal != stored.subtotal ||
         edit.total != stored.total || edit.taxAmount != stored.taxAmount;
}

// Either sign is enough: a returned amount on the sale itself or a returned unit on one of its
// lines.
bool hasReturns(const Sale& sale, const std::vector<SaleItem>& lines) {
  if (sale.returnedTotal > 0.0) return true;
  for (const SaleItem& line : lines) {
    if (line.returnedQuantity > 0) return true;
  }
  return false;
}

// A missing product is refused just like a failed reservation, and the stock is not touched for
// it. Callers that accept a line without a product must test for that first, as editSaleOn does
// for new lines. The refusal carries the name and the units asked for.
void reserveOrRefuse(DatabaseSession& session, const std::optional<std::string>& productId, std::int64_t units,
                     const std::string& named) {
  if (!productId || !reserveProductStock(session, *productId, units)) {
    throw Refusal(RefusalKind::noMoreStock, {named, units});
  }
}

// The line's total and discount amount are worked out by the draft, not sent alongside it. Moves
// no stock: the caller reserves the units beforehand.
void insertLine(DatabaseSession& session, const std::string& saleId, const SaleEditItemDraft& draft) {
  const SaleItemsCompanion values = SaleItemsCompanion::insert(saleId, draft.quantity, draft.price, draft.lineTotal(),
                                                               {.productId = draft.productId,
                                                                .discountType = discountTypeName(draft.discountType),
                                                                .discountValue = draft.discountValue,
                                                                .discountAmount = draft.discountAmount()});
  ColumnValues columns = values.toColumns();
  // The text of the values is passed as a function, so it is only built if the check asks for it.
  checkIntegrity(saleItemsTableInfo(), columns, true, [&] { return values.toString(); });
  // Defaults come after the check, which therefore sees just what the draft supplied, and before
  // the insert, which needs the completed columns.
  addClientDefaults(saleItemsTableInfo(), columns, session.stamps());
  insertRow(session, saleItemsTableInfo(), columns);
}

void updateLine(DatabaseSession& session, const SaleItem& stored, const SaleEditItemDraft& draft,
                const std::optional<std::string>& productId) {
  SaleItemsCompanion values{.quantity = draft.quantity,
                            .price = draft.price,
                            .total = draft.lineTotal(),
                            .discountType = discountTypeName(draft.discountType),
                            .discountValue = draft.discountValue,
                            .discountAmount = draft.discountAmount()};
  // A product that differs here is the draft's own, since changeLine falls back to the stored one.
  // An edit can swap a line's product but not clear it.
  if (productId != stored.productId) values.productId = productId;
  const ColumnValues columns = values.toColumns();
  checkIntegrity(saleItemsTableInfo(), columns, false, [&] { return values.toString(); });
  const sqlite::SqlValue key[] = {stored.id};
  updateRows(session, saleItemsTableInfo(), columns, "id = ?", key);
}

// Moves the stock of one changed line and stores it. The line's product after
// the edit is the draft's, or the stored one when the draft names none.
void changeLine(DatabaseSession& session, SaleItem& stored, const SaleEditItemDraft& draft) {
  const std::optional<std::string> product = draft.productId ? draft.productId : stored.productId;
  if (product == stored.productId) {
    // Only the difference moves: from 2 to 5 units reserves 3, from 5 to 2 gives 3 back, and an
    // equal quantity moves nothing though the line is still rewritten below.
    const std::int64_t difference = draft.quantity - stored.quantity;
    if (difference > 0) {
      reserveOrRefuse(session, product, difference, stored.productId.value_or(""));
    } else if (difference < 0 && product) {
      restoreProductStock(session, *product, -difference);
    }
  } else {
    // With another product the whole quantity moves, not a difference: a line of 3 A with none
    // returned that becomes 2 B gives back 3 of A and then reserves 2 of B.
    const std::int64_t unreturned = stored.quantity - stored.returnedQuantity;
    if (stored.productId && unreturned > 0) restoreProductStock(session, *stored.productId, unreturned);
    reserveOrRefuse(session, product, draft.quantity, product.value_or(""));
  }
  updateLine(session, stored, draft, product);
  // A later draft naming the same line moves stock from what is stored now.
  stored.productId = product;
  // Take a line of 2 named by two drafts, first with 5 and then with 4: the first reserves 3, the
  // second gives 1 back, and the net 2 matches the final quantity. Against the original 2, the
  // second would reserve 2 more.
  stored.quantity = draft.quantity;
}

// On a house account the total, the amount paid and the change are stored as zero, whatever the
// edit says; subtotal, discount and tax keep the edit's values.
void updateHeader(DatabaseSession& session, const SaleEdit& edit, bool houseAccount) {
  const SalesCompanion values{.subtotal = edit.subtotal,
                              .discount = edit.discount,
                              .discountType = discountTypeName(edit.discountType),
                              .discountValue = edit.discountValue,
                              .taxAmount = edit.taxAmount,
                              .total = houseAccount ? 0.0 : edit.total,
                              .paymentMethod = edit.paymentMethod,
                              .amountPaid = houseAccount ? 0.0 : edit.amountPaid,
                              .change = houseAccount ? 0.0 : edit.change,
                              .evidence = edit.evidence,
                              .customerId = edit.customerId,
                              .taxBreakdown = edit.taxBreakdown};
  const ColumnValues columns = values.toColumns();
  checkIntegrity(salesTableInfo(), columns, false, [&] { return values.toString(); });
  const sqlite::SqlValue key[] = {edit.saleId};
  updateRows(session, salesTableInfo(), columns, "id = ?", key);
}

std::optional<Sale> readSale(DatabaseSession& session, const std::string& id) {
  const sqlite::SqlValue key[] = {id};
  return singleRowAs<Sale>(session.select("SELECT * FROM sales WHERE id = ?", key));
}

// SQLite promises no order without ORDER BY; by rowid, the lines reach the edit's callback in a
// steady order.
std::vector<SaleItem> readLines(DatabaseSession& session, const std::string& saleId) {
  const sqlite::SqlValue key[] = {saleId};
  return rowsAs<SaleItem>(session.select("SELECT * FROM sale_items WHERE sale_id = ? ORDER BY rowid", key));
}

// "Café" stays whole; an id is cut after its eighth character, not byte.
std::string firstCharacters(const std::string& text, std::size_t count) {
  // In "Café" with a count of 4, the é takes two bytes: the four starting bytes bring seen to 4,
  // the second byte of é is passed over, and the cut falls at byte 5. A text with fewer characters
  // than the count comes back whole.
  std::size_t end = 0;
  for (std::size_t seen = 0; end < text.size(); ++end) {
    // In UTF-8 the bytes after a character's first one have the form 10xxxxxx, which the mask
    // singles out.
    const bool startsCharacter = (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80;
    if (startsCharacter && seen++ == count) break;
  }
  return text.substr(0, end);
}

std::string twoDecimals(double value) {
  char buffer[64];
  // Writes 1234.5 as "1234.50" whatever the locale. A value with too many digits for the buffer,
  // such as 1e70, reports an error and takes the fallback, which gives six decimals.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  if (error != std::errc()) return std::to_string(value);
  return std::string(buffer, end);
}

}  // namespace

// The edit is taken by value and moved into the job, which then owns what it works on while the
// caller waits. The work itself is in editSaleOn.
Task<void> SalesDao::editSale(SaleEdit edit) {
  auto job = db().runInTransaction({"sales", "sale_items", "products", "ingredients", "working_turns"},
                                   [edit = std::move(edit)](DatabaseSession& session) { editSaleOn(session, edit); });
  co_await std::move(job);
}

// Checks what it can before the first write, then removes lines, applies the drafts, rewrites the
// header, adjusts the working turn and calls back. Stock and missing draft lines can still refuse
// midway; such a throw leaves before the savepoint is released.
void SalesDao::editSaleOn(DatabaseSession& session, const SaleEdit& edit) {
  sqlite::Savepoint editing(session.connection(), "edit_sale");
  // Read before any write and kept to the end: the working turn's differences are taken from these
  // old amounts.
  const std::optional<Sale> stored = readSale(session, edit.saleId);
  require(stored.has_value(), RefusalKind::saleNotFound);
  checkEdit(edit);

  const std::vector<SaleItem> storedLines = readLines(session, edit.saleId);
  // Holds copies, because changeLine updates them as drafts are applied, while storedLines stays
  // as read for the comparison with the edit.
  std::map<std::string, SaleItem> linesById;
  for (const SaleItem& line : storedLines) linesById.emplace(line.id, line);
  // Only this sale's lines are in the map, so an id from another sale is refused as well, before
  // any stock has moved.
  for (const std::string& id : edit.removedItemIds) {
    if (!linesById.contains(id)) throw Refusal(RefusalKind::saleLineNotFound);
  }
  // Once something was returned, lines and amounts must match what is stored.
  if (hasReturns(*stored, storedLines) &&
      (itemsDifferForEdit(storedLines, edit.items, edit.removedItemIds) ||
       headerAmountsChange(*stored, edit))) {
    throw Refusal(RefusalKind::saleHasReturns);
  }

  // The set drops repeated ids. A second pass over the same id would find its line already erased,
  // and at() would throw.
  const std::set<std::string> removed(edit.removedItemIds.begin(), edit.removedItemIds.end());
  for (const std::string& id : removed) {
    const SaleItem& line = linesById.at(id);
    const std::int64_t unreturned = line.quantity - line.returnedQuantity;
    if (line.productId && unreturned > 0) restoreProductStock(session, *line.productId, unreturned);
    const sqlite::SqlValue key[] = {id};
    deleteRows(session, saleItemsTableInfo(), "id = ?", key);
    // A draft that still names a removed line finds no line.
    linesById.erase(id);
  }

  // Removals are done by now, so units they gave back can be reserved here: a line can be removed
  // and its product added again in one edit. Drafts apply in their given order, each seeing the
  // stock left by those before it.
  for (const SaleEditItemDraft& draft : edit.items) {
    if (!draft.saleItemId) {
      // A new line without a product is stored without touching stock.
      if (draft.productId) reserveOrRefuse(session, draft.productId, draft.quantity, *draft.productId);
      insertLine(session, edit.saleId, draft);
      continue;
    }
    const auto line = linesById.find(*draft.saleItemId);
    if (line == linesById.end()) throw Refusal(RefusalKind::saleLineNotFound);
    changeLine(session, line->second, draft);
  }

  // Decided by the edit's payment method, not the stored one, so an edit can move a sale onto a
  // house account or off it.
  const bool houseAccount = isHouseAccountMethod(session, edit.paymentMethod);
  updateHeader(session, edit, houseAccount);

  if (!stored->workingTurnId.empty()) {
    // The turn gets differences, not new amounts: 100 edited to 120 adds 20. Moving a sale of 100
    // to a house account adds -100, matching the zero total that updateHeader stores, while tax
    // still follows its own difference.
    const double totalDifference = (houseAccount ? 0.0 : edit.total) - stored->total;
    const double taxDifference = edit.taxAmount - stored->taxAmount;
    if (totalDifference != 0.0 || taxDifference != 0.0) {
      addToWorkingTurnSales(session, stored->workingTurnId, totalDifference, taxDifference);
    }
  }

  // The callback gets the sale and lines read back after the writes, so it sees the stored
  // amounts, such as a house account's zero total. It runs before the release, so an exception
  // from it stops the edit from being kept.
  if (edit.onSaleEdited) {
    if (const std::optional<Sale> edited = readSale(session, edit.saleId)) {
      edit.onSaleEdited(session, *edited, readLines(session, edit.saleId));
    }
  }
  editing.release();
}

namespace {
// Both halves share the one bound id through ?1. The two tables spell the cancelled status
// differently, so the literals must not be unified.
constexpr const char* kLiveComandaOrPreSale =
    "SELECT EXISTS (SELECT 1 FROM comandas WHERE sale_id = ?1 AND status <> 'cancelado') "
    "OR EXISTS (SELECT 1 FROM pre_sales WHERE sale_id = ?1 AND status <> 'cancelled')";
}  // namespace

Task<bool> SalesDao::hasLiveComandaOrPreSale(std::string saleId) {
  auto read = db().customSelect(kLiveComandaOrPreSale, {saleId});
  const std::vector<sqlite::QueryRow> rows = co_await std::move(read);
  // A SELECT of EXISTS yields one row holding 0 or 1 even when nothing matches, so the first value
  // can be read without testing for an empty result.
  co_return std::get<std::int64_t>(rows.at(0).at(0)) != 0;
}

// The same question asked inside a job that already holds a session.
bool SalesDao::hasLiveComandaOrPreSaleOn(DatabaseSession& session, const std::string& saleId) {
  const sqlite::SqlValue key[] = {saleId};
  return std::get<std::int64_t>(session.select(kLiveComandaOrPreSale, key).at(0).at(0)) != 0;
}

// Drafts are matched to lines by id, so their order does not matter. A draft without a product
// differs from a line that has one, although changeLine would keep the stored product.
bool SalesDao::itemsDifferForEdit(const std::vector<SaleItem>& stored, const std::vector<SaleEditItemDraft>& drafts,
                                  const std::vector<std::string>& removedItemIds) {
  if (!removedItemIds.empty() || drafts.size() != stored.size()) return true;
  // Keys and pointers refer into the stored vector, which outlives the map, so no line is copied.
  std::map<std::string_view, const SaleItem*> storedById;
  for (const SaleItem& line : stored) storedById.emplace(line.id, &line);
  for (const SaleEditItemDraft& draft : drafts) {
    if (!draft.saleItemId) return true;
    const auto found = storedById.find(*draft.saleItemId);
    if (found == storedById.end()) return true;
    const SaleItem& line = *found->second;
    if (draft.productId != line.productId || draft.quantity != line.quantity || draft.price != line.price ||
        discountTypeName(draft.discountType) != line.discountType || draft.discountValue != line.discountValue) {
      return true;
    }
  }
  return false;
}

Task<std::string> SalesDao::linesSummary(std::vector<SaleItem> items) {
  auto read = db().run({}, [items = std::move(items)](DatabaseSession& session) { return linesSummaryOn(session, items); });
  co_return co_await std::move(read);
}

// Gives one entry per line in the order received, such as "Café ×2 7.50; - ×1 3.00", where the
// dash stands for a line without a product.
std::string SalesDao::linesSummaryOn(DatabaseSession& session, const std::vector<SaleItem>& items) {
  // Several lines may share a product; the set binds each id once.
  std::set<std::string> productIds;
  for (const SaleItem& item : items) {
    if (item.productId) productIds.insert(*item.productId);
  }
  std::map<std::string, std::string> names;
  if (!productIds.empty()) {
    std::string sql = "SELECT id, name FROM products WHERE id IN (";
    std::vector<sqlite::SqlValue> args;
    for (const std::string& id : productIds) {
      // The first id adds "?" and later ones ", ?", so three ids give "?, ?, ?". The ids
      // themselves are bound, never written into the SQL.
      sql += args.empty() ? "?" : ", ?";
      args.emplace_back(id);
    }
    sql += ")";
    for (const auto& row : session.select(sql, args)) {
      names.emplace(std::get<std::string>(row.at("id")), std::get<std::string>(row.at("name")));
    }
  }
  std::string summary;
  for (const SaleItem& item : items) {
    if (!summary.empty()) summary += "; ";
    if (!item.productId) {
      summary += "-";
    } else if (const auto name = names.find(*item.productId); name != names.end()) {
      summary += name->second;
    } else {
      // The id has no row in products, so its first eight characters stand in for the name.
      summary += firstCharacters(*item.productId, 8);
    }
    summary += " \u00D7" + std::to_string(item.quantity) + " " + twoDecimals(item.total);
  }
  return summary;
}

nlohmann::ordered_json SalesDao::saleEditAuditValues(const Sale& sale, const std::string& linesText) {
  // A missing value becomes a JSON null, so the key is present either way and two records can be
  // compared key by key.
  const auto text = [](const std::optional<std::string>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
  };
  // The ordered variant keeps keys as inserted, so the assignments below fix the order in the
  // output.
  nlohmann::ordered_json values = nlohmann::ordered_json::object();
  values["total"] = sale.total;
  values["subtotal"] = sale.subtotal;
  values["discount"] = sale.discount;
  values["taxAmount"] = sale.taxAmount;
  values["amountPaid"] = sale.amountPaid;
  values["change"] = sale.change;
  values["paymentMethod"] = sale.paymentMethod;
  values["evidence"] = text(sale.evidence);
  values["customerId"] = text(sale.customerId);
  values["lineas"] = linesText;
  return values;
}

}  // namespace tarvex
