// SPDX-License-Identifier: MIT
#pragma once
// The transactions list written by hand: the list's columns with the user,
// currency and number of lines (kRawListSelect, then " WHERE ..."), every
// row's cells taken out as the list shows them, and its page: the list's
// order, 51 rows (the last tells whether more follow). `Side` gives
// prepare(sql): a reset statement of its own connection.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "data/sqlite/statement.h"

namespace tarvex::bench {

inline constexpr const char* kRawListSelect =
    "SELECT s.id, s.subtotal, s.discount, s.discount_type, s.discount_value, s.tax_rate, s.tax_amount, s.total, "
    "s.payment_method, s.amount_paid, s.change, s.evidence, s.created_at, s.working_turn_id, s.currency_id, "
    "s.exchange_rate, s.customer_id, s.served_by_user_id, s.returned_total, s.tax_breakdown, u.id, u.name, "
    "c.id, c.code, (SELECT COUNT(*) FROM sale_items si WHERE si.sale_id = s.id) FROM sales s "
    "LEFT JOIN users u ON u.id = s.served_by_user_id LEFT JOIN currencies c ON c.id = s.currency_id";

/// Steps the bound list to its end and resets it; its rows and texts.
inline std::size_t rawListRows(sqlite::Statement& list) {
  std::size_t rows = 0;
  std::vector<std::string> texts;
  while (list.step()) {
    ++rows;
    for (int i : {0, 3, 8, 11, 13, 14, 16, 17, 19, 20, 21, 22, 23}) {
      if (!list.isNull(i)) texts.push_back(list.columnText(i));
    }
    benchmark::DoNotOptimize(list.columnInt64(24));
  }
  list.reset();
  return rows + texts.size();
}

template <class Side>
std::size_t rawTransactionsPage(Side& raw, const std::string& where, const std::vector<sqlite::SqlValue>& values) {
  sqlite::Statement& list = raw.prepare(std::string(kRawListSelect) + " WHERE " + where +
                                        " ORDER BY s.created_at DESC, s.rowid DESC LIMIT 51");
  list.bindAll(values);
  return rawListRows(list);
}

}  // namespace tarvex::bench
