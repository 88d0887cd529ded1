// SPDX-License-Identifier: MIT
#pragma once
// The server database of the snapshot benchmarks: 10,000 sales of 5 lines
// each (50,000 sale lines) in one turn "turn", served by a user the caller
// has already written.
#include <cstdint>
#include <string>
#include <vector>

#include "data/database/app_database.h"
#include "data/session/database_session.h"
#include "data/types/date_time.h"
#include "bench_support.h"

namespace tarvex::bench {

constexpr int kHistorySales = 10'000;
constexpr int kHistoryLinesPerSale = 5;

/// The sales in one worker job with bound inserts.
inline void seedSaleHistory(AppDatabase& database, const std::string& userId) {
  runOnMainLoop(database.runInTransaction({"working_turns", "sales", "sale_items"}, [userId](DatabaseSession& session) {
    const std::int64_t base = DateTime::now().secondsSinceEpoch() - kHistorySales;
    const sqlite::SqlValue turn[] = {userId, base};
    session.execute("INSERT INTO working_turns (id, opened_by_user_id, start_time, initial_cash) VALUES ('turn', ?, ?, 0.0)",
                    turn);
    for (int s = 0; s < kHistorySales; ++s) {
      const std::string saleId = "sale-" + std::to_string(s);
      const sqlite::SqlValue sale[] = {saleId, 40.0, 16.0, 6.4, 46.4, std::string("cash"), 50.0, 3.6,
                                       base + s, std::string("turn"), userId};
      session.execute(
          "INSERT INTO sales (id, subtotal, tax_rate, tax_amount, total, payment_method, amount_paid, change, "
          "created_at, working_turn_id, served_by_user_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          sale);
      for (int l = 0; l < kHistoryLinesPerSale; ++l) {
        const sqlite::SqlValue line[] = {saleId + "-" + std::to_string(l), saleId, static_cast<std::int64_t>(2),
                                         4.0, 8.0};
        session.execute("INSERT INTO sale_items (id, sale_id, quantity, price, total) VALUES (?, ?, ?, ?, ?)", line);
      }
    }
  }));
}

}  // namespace tarvex::bench
