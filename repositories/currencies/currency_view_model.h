// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "core/values/value_type.h"
#include "data/tables/currencies.h"

namespace tarvex {

/// A currency as the price displays and the payment dialog show it.
struct CurrencyViewModel {
  std::string id;
  std::string code;
  std::string name;
  double exchangeRate = 1.0;
  std::string symbol;
  bool isBase = false;

  // Fills the six fields by position, so the order here must follow the order of the member
  // declarations; id, code, name and symbol are all strings, and swapping two of them would still
  // compile.
  static CurrencyViewModel fromCurrency(const Currency& currency) {
    return {currency.id, currency.code, currency.name, currency.exchangeRate, currency.symbol, currency.isBase};
  }

  bool operator==(const CurrencyViewModel&) const = default;
  static constexpr std::string_view typeName = "CurrencyViewModel";
  // Listed by hand: a new member joins the defaulted equality by itself but has to be added to
  // this tuple.
  static constexpr auto fields =
      std::tuple{field("id", &CurrencyViewModel::id),         field("code", &CurrencyViewModel::code),
                 field("name", &CurrencyViewModel::name),     field("exchangeRate", &CurrencyViewModel::exchangeRate),
                 field("symbol", &CurrencyViewModel::symbol), field("isBase", &CurrencyViewModel::isBase)};
};

}  // namespace tarvex

TARVEX_VALUE_HASH(tarvex::CurrencyViewModel)
