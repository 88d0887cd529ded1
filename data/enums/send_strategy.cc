// SPDX-License-Identifier: MIT
#include "data/enums/send_strategy.h"

namespace tarvex {

// Null and unknown text take separate paths to the same default, so reading never fails.
SendStrategy sendStrategyFromString(std::optional<std::string_view> text) {
  if (!text) return SendStrategy::notSent;
  return enumByName<SendStrategy>(*text).value_or(SendStrategy::notSent);
}

}  // namespace tarvex
