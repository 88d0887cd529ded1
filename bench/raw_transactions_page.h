// SPDX-License-Identifier: MIT
#pragma once
// The transactions list's page written by hand: the list's columns with the
// user, currency and number of lines, its order, 51 rows (the last tells
// whether more follow). `Side` gives prepare(sql): a reset statement of its
// own connection.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "data/sqlite/statement.h"

namespace tarvex::bench {

template <class Side>
std::size_t rawTransactionsPage(Side& raw, const std::string& where, const std::vector<sqlite::SqlValue>& values) {
  sqlite::Statement& list = raw.prepare(
      "SELECT s.id, s.subtotal, s.discount, s.discount_type, s.discount_value, s.tax_rate, s.tax_amount, s.total, "
      "s.payment_method, s.amount_paid, s.change, s.evidence, s.created_at, s.working_turn_id, s.currency_id, "
      "s.exchange_rate, s.customer_id, s.served_by_user_id, s.returned_total, s.tax_breakdown, u.id, u.name, "
      "c.id, c.code, (SELECT COUNT(*) FROM sale_items si WHERE si.sale_id = s.id), s.rowid FROM sales s "
      "LEFT JOIN users u ON u.id = s.served_by_user_id LEFT JOIN currencies c ON c.id = s.currency_id WHERE " +
      where + " ORDER BY s.created_at DESC, s.rowid DESC LIMIT 51");
  list.bindAll(values);
  std::size_t rows = 0;
  std::vector<std::string> texts;
  while (list.step()) {
    ++rows;
    for (int i : {0, 3, 8, 11, 13, 14, 16, 17, 19, 20, 21, 22, 23}) {
      if (!list.isNull(i)) texts.push_back(list.columnText(i));
    }
    benchmark::DoNotOptimize(list.columnInt64(25));
  }
  list.reset();
  return rows + texts.size();
}

}  // namespace tarvex::bench
