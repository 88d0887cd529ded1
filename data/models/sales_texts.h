// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tarvex {

/// @brief The localized texts that the sales read models show.
///
/// The data layer does not link the message catalogue; the application
/// installs catalogue-backed texts once at start-up with setSalesTexts, before
/// any worker reads them. Until then (and in tests) the Spanish texts apply.
struct SalesTexts {
  std::function<std::string()> cash;          ///< sEfectivo
  std::function<std::string()> card;          ///< sTarjeta
  std::function<std::string()> bankTransfer;  ///< sTransferencia
  std::function<std::string()> inProgress;    ///< sEnCurso
  std::function<std::string(std::int64_t minutes)> durationMinutes;                       ///< sDuracionMin
  std::function<std::string(std::int64_t hours, std::int64_t minutes)> durationHoursMinutes;  ///< sDuracionHm

  static SalesTexts spanish();
};

const SalesTexts& salesTexts();
void setSalesTexts(SalesTexts texts);

}  // namespace tarvex
