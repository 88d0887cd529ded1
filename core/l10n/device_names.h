// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/l10n/app_language.h"

namespace tarvex {

/// @brief Memorable default names for the terminals of a shop: twenty per
/// interface language, in the same order of meaning in every language.
class DeviceNames {
 public:
  /// The generator the picks draw from. The overloads without one use a
  /// fresh generator seeded from std::random_device; tests pass a seeded one.
  using RandomEngine = std::mt19937_64;

  /// The names of the language in force (system resolves to the platform's
  /// language); a language without names of its own gets the English ones.
  static const std::vector<std::string>& forLanguage(AppLanguage language);

  /// One name of the language's list, picked uniformly.
  static std::string random(AppLanguage language);
  static std::string random(AppLanguage language, RandomEngine& engine);

  /// A name that is not in `used`: the trimmed `wanted` when it is not empty
  /// and free; else the first free name of the shuffled list; when every name
  /// is taken, the base (the trimmed `wanted`, or the first shuffled name)
  /// followed by " 2", " 3", ... up to the first free form.
  static std::string pickUnused(AppLanguage language, const std::set<std::string>& used,
                                std::optional<std::string> wanted);
  static std::string pickUnused(AppLanguage language, const std::set<std::string>& used,
                                std::optional<std::string> wanted, RandomEngine& engine);
};

}  // namespace tarvex
