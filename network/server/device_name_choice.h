// SPDX-License-Identifier: MIT
#pragma once
// STAND-IN until core/utils/device_names.h lands: the device name of a new
// session. Replaced by DeviceNames::pickUnused.
#include <optional>
#include <set>
#include <string>

#include "core/l10n/app_language.h"

namespace tarvex {

inline std::string pickDeviceName(AppLanguage, const std::set<std::string>& used,
                                  const std::optional<std::string>& wanted) {
  if (wanted) {
    std::string trimmed = *wanted;
    trimmed.erase(0, trimmed.find_first_not_of(" \t\r\n"));
    trimmed.erase(trimmed.find_last_not_of(" \t\r\n") + 1);
    if (!trimmed.empty() && !used.count(trimmed)) return trimmed;
  }
  for (int n = 1;; ++n) {
    std::string name = "Dispositivo " + std::to_string(n);
    if (!used.count(name)) return name;
  }
}

}  // namespace tarvex
