// SPDX-License-Identifier: MIT
#include "network/sync/app_setting_keys.h"

#include <algorithm>
#include <cstddef>

#include "core/l10n/app_localizations.h"
#include "core/values/value_type.h"

namespace tarvex {
namespace {

// Turns a setting's new value into audit text: the logo key becomes a phrase, the hotspot
// configuration loses its password, and any other value only meets the length limit. Length counts
// UTF-8 lead bytes rather than bytes, so accented text is neither overcounted nor cut inside a
// character.
constexpr std::size_t kAuditValueLimit = 200;
constexpr std::string_view kMasked = "********";

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t characterCount(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return !isContinuationByte(c); }));
}

// The first `count` characters (UTF-8 sequences kept whole).
std::string_view firstCharacters(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isContinuationByte(text[i])) continue;
    // Stops at the lead byte of the first character beyond the count, which keeps the last one's
    // trailing bytes: "añb" with count 2 returns at index 3.
    if (seen == count) return text.substr(0, i);
    ++seen;
  }
  return text;
}

std::string shortened(std::string_view value) {
  const std::size_t length = characterCount(value);
  if (length <= kAuditValueLimit) return std::string(value);
  return std::string(firstCharacters(value, kAuditValueLimit)) + "... (" + std::to_string(length) + " chars)";
}

std::string withoutPassword(std::string_view value) {
  Json config = Json::parse(value, nullptr, /*allow_exceptions=*/false);
  // Text that fails to parse yields a discarded value, which is no object either, so it is masked
  // whole.
  if (!config.is_object()) return std::string(kMasked);
  if (config.contains("password")) config["password"] = kMasked;
  return config.dump();
}

}  // namespace

std::string settingAuditDetails(std::string_view key, std::string_view value) {
  if (key == "businessLogo") {
    const auto l10n = currentL10n();
    return std::string(value.empty() ? l10n->sSinLogo() : l10n->sLogoActualizado());
  }
  // Masking comes first because JSON cut at the limit would no longer parse.
  if (key == "hotspotConfig") return shortened(withoutPassword(value));
  return shortened(value);
}

}  // namespace tarvex
