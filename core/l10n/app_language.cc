// SPDX-License-Identifier: MIT
#include "core/l10n/app_language.h"

#include <glib.h>

#include <mutex>
#include <utility>

namespace tarvex {
namespace {

// Turns a stored setting into a language member and finds the language in force when that member
// is system. The names are indexed by member value, so this array, the enum and values() must keep
// one order. effective() reads the platform's list through a replaceable source, kept in a slot
// that is touched only under its mutex.
constexpr std::string_view kNames[AppLanguage::kCount] = {
    "system", "es", "en", "fr", "it", "pt", "ru", "ja", "zh", "de"};

// A function-local static is built on first use, so a caller running during static initialisation
// still finds it ready.
std::mutex& sourceMutex() {
  static std::mutex mutex;
  return mutex;
}

PlatformLocalesSource& sourceSlot() {
  static PlatformLocalesSource source;
  return source;
}

std::vector<Locale> glibLocales() {
  std::vector<Locale> out;
  for (const gchar* const* name = g_get_language_names(); name && *name; ++name) {
    const std::string_view text(*name);
    // "C" and "POSIX" name no language; GLib always lists "C" last.
    if (text == "C" || text == "POSIX" || text.empty()) continue;
    Locale locale = Locale::fromName(text);
    bool seen = false;
    // Keeps the first occurrence, so the order of preference survives when several names give the
    // same locale.
    for (const auto& l : out) seen = seen || l == locale;
    if (!seen) out.push_back(std::move(locale));
  }
  return out;
}

}  // namespace

const std::array<AppLanguage, AppLanguage::kCount>& AppLanguage::values() {
  static const std::array<AppLanguage, kCount> all = {system, es, en, fr, it, pt, ru, ja, zh, de};
  return all;
}

AppLanguage AppLanguage::fromSetting(std::optional<std::string_view> value) {
  if (!value) return system;
  for (AppLanguage member : values()) {
    if (member.name() == *value) return member;
  }
  return system;
}

std::vector<Locale> AppLanguage::supportedLocales() {
  static const std::vector<Locale> all = [] {
    std::vector<Locale> out;
    // One less than kCount because system has no locale.
    out.reserve(kCount - 1);
    for (AppLanguage member : values()) {
      if (auto l = member.locale()) out.push_back(std::move(*l));
    }
    return out;
  }();
  return all;  // a copy: callers own their list
}

std::string_view AppLanguage::name() const { return kNames[member_]; }

std::string AppLanguage::toString() const { return "AppLanguage." + std::string(name()); }

std::optional<Locale> AppLanguage::locale() const {
  if (member_ == system) return std::nullopt;
  return Locale(name());
}

AppLanguage AppLanguage::effective() const {
  if (member_ != system) return *this;
  const auto preferred = platformLocales();
  if (!preferred.empty()) {
    for (AppLanguage member : values()) {
      const auto l = member.locale();
      // system yields no locale and so can never be returned. Only the first preferred locale
      // counts: with an unsupported language first and French second the result is es.
      if (l && l->languageCode == preferred.front().languageCode) return member;
    }
  }
  return es;
}

void setPlatformLocalesSource(PlatformLocalesSource source) {
  std::lock_guard lock(sourceMutex());
  sourceSlot() = std::move(source);
}

std::vector<Locale> platformLocales() {
  PlatformLocalesSource source;
  {
    // The lock covers only the copy. The source runs after it is released, so it may itself call
    // setPlatformLocalesSource without deadlocking on this non-recursive mutex.
    std::lock_guard lock(sourceMutex());
    source = sourceSlot();
  }
  return source ? source() : glibLocales();
}

}  // namespace tarvex
