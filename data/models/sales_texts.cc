// SPDX-License-Identifier: MIT
#include "data/models/sales_texts.h"

#include <utility>

namespace tarvex {
namespace {

// Built on first use, which C++ makes thread-safe. Later access takes no lock, so a replacement
// must not run while another thread reads.
SalesTexts& installed() {
  static SalesTexts texts = SalesTexts::spanish();
  return texts;
}

}  // namespace

SalesTexts SalesTexts::spanish() {
  SalesTexts texts;
  texts.cash = [] { return std::string("Efectivo"); };
  texts.card = [] { return std::string("Tarjeta"); };
  texts.bankTransfer = [] { return std::string("Transferencia"); };
  texts.inProgress = [] { return std::string("En curso"); };
  texts.durationMinutes = [](std::int64_t minutes) { return std::to_string(minutes) + " min"; };
  texts.durationHoursMinutes = [](std::int64_t hours, std::int64_t minutes) {
    return std::to_string(hours) + " h " + std::to_string(minutes) + " min";
  };
  return texts;
}

// The reference is to the one shared object: setSalesTexts assigns into it, so a caller still
// holding the reference sees the new texts.
const SalesTexts& salesTexts() { return installed(); }

void setSalesTexts(SalesTexts texts) { installed() = std::move(texts); }

}  // namespace tarvex
