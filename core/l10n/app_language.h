// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/l10n/locale.h"

namespace tarvex {

// The language a user can choose. Stored and exchanged by its name (the
// business setting "locale" holds "system", "es", "en", ...). The member order
// is fixed: fromSetting and effective take the first match in this order.
class AppLanguage {
 public:
  enum Member : std::uint8_t { system, es, en, fr, it, pt, ru, ja, zh, de };
  static constexpr std::size_t kCount = 10;

  constexpr AppLanguage(Member member) : member_(member) {}  // NOLINT: implicit on purpose
  constexpr operator Member() const { return member_; }       // NOLINT: allows switch and ==

  // All members in member order.
  static const std::array<AppLanguage, kCount>& values();

  // The member for a stored setting value: nothing, or a value that is not
  // exactly a member's name (case counts, no trimming), gives system.
  static AppLanguage fromSetting(std::optional<std::string_view> value);

  // The locales of every member but system, in member order. A new list on
  // every call.
  static std::vector<Locale> supportedLocales();

  std::string_view name() const;
  // "AppLanguage." followed by the name.
  std::string toString() const;
  // The member's locale (its language code alone); system has none.
  std::optional<Locale> locale() const;

  // The member actually in force, never system: system follows the platform's
  // primary locale and falls back to es when that language is not supported.
  AppLanguage effective() const;

 private:
  Member member_;
};

// Where effective() reads the user's preferred locales, first one first. The
// default asks GLib (g_get_language_names, which follows LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG). Tests replace it; an empty function restores the
// default.
using PlatformLocalesSource = std::function<std::vector<Locale>()>;
void setPlatformLocalesSource(PlatformLocalesSource source);
std::vector<Locale> platformLocales();

}  // namespace tarvex
