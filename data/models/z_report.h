// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace tarvex {

/// @brief The closing report of one working turn: its sales, the returns of
/// its time window and the cash reconciliation. Raw sums, nothing rounded.
struct ZReport {
  std::map<std::string, double> byMethod{};  ///< payment method id to the turn's sale totals
  double cashSales = 0.0;                  ///< the cash method's entry; 0 without one
  std::int64_t count = 0;                  ///< sales of the turn
  double declaredCash = 0.0;               ///< 0 while none is declared
  double difference = 0.0;                 ///< declaredCash - expectedCash
  double expectedCash = 0.0;               ///< initialCash + cashSales - returnsTotal
  double initialCash = 0.0;
  double initialTax = 0.0;
  std::int64_t itemsQuantity = 0;    ///< units over the lines of the turn's sales
  std::int64_t returnsQuantity = 0;  ///< units over the lines of the window's returns
  double returnsTotal = 0.0;         ///< money refunded by the window's returns
  double taxAmount = 0.0;            ///< the turn's tax total, else the sum of its sales' tax
  double total = 0.0;                ///< sum of the turn's sale totals

  bool operator==(const ZReport&) const = default;
};

}  // namespace tarvex
