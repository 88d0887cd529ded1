// SPDX-License-Identifier: MIT
#include "core/services/hotspot/hotspot_config.h"

#include <glib.h>

#include <nlohmann/json.hpp>
#include <utility>

#include "core/errors/argument_error.h"
#include "core/services/hotspot/hotspot_password.h"
#include "core/utils/utf16_length.h"
#include "core/values/value_type.h"

namespace tarvex {
namespace {

// Holds an access point's name and pass phrase and checks both against length rules on
// construction. Values given directly, paired with a generated pass phrase or read from stored
// JSON all pass through the same constructor; the JSON reader turns its exceptions into an empty
// result. The name is measured without surrounding white space but kept as given.
constexpr std::size_t kSsidMin = 1;
constexpr std::size_t kSsidMax = 32;
constexpr std::size_t kPasswordMin = 8;
constexpr std::size_t kPasswordMax = 63;

// The white space a network name is trimmed of: the ASCII controls \t to \r,
// the space separators, the line and paragraph separators, U+0085 and the
// byte-order mark.
bool isTrimmedSpace(gunichar c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
      return true;
    default:
      // The range ends before the zero-width space U+200B, which therefore counts as part of a
      // name.
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Returns a view into `text`. Bytes that are not valid UTF-8 do not count as white space, so
// trimming stops there; a text of white space alone comes back empty.
std::string_view trimmed(std::string_view text) {
  // Leading: decode forwards while the characters are white space.
  std::size_t begin = 0;
  while (begin < text.size()) {
    const char* at = text.data() + begin;
    const gunichar c = g_utf8_get_char_validated(at, static_cast<gssize>(text.size() - begin));
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || !isTrimmedSpace(c)) break;
    begin = static_cast<std::size_t>(g_utf8_next_char(at) - text.data());
  }
  // Trailing: step back over continuation bytes to each character's start.
  std::size_t end = text.size();
  while (end > begin) {
    // Continuation bytes have the form 10xxxxxx: for a trailing U+3000 (E3 80 80) this steps from
    // the last 80 back to E3.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const gunichar c = g_utf8_get_char_validated(text.data() + start, static_cast<gssize>(end - start));
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || !isTrimmedSpace(c)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

bool lengthWithin(std::string_view text, std::size_t min, std::size_t max) {
  // A character above U+FFFF, such as many emoji, takes two units, so 16 of them fill a 32-unit
  // name.
  const std::size_t length = utf16Length(text);
  return length >= min && length <= max;
}

void validatePassword(const std::string& password) {
  if (!isValidHotspotPassword(password)) throw ArgumentError("password", password, "debe tener entre 8 y 63 caracteres");
}

void validateSsid(const std::string& ssid) {
  if (!isValidHotspotSsid(ssid)) throw ArgumentError("ssid", ssid, "debe tener entre 1 y 32 caracteres");
}

}  // namespace

bool isValidHotspotSsid(std::string_view ssid) { return lengthWithin(trimmed(ssid), kSsidMin, kSsidMax); }

bool isValidHotspotPassword(std::string_view password) { return lengthWithin(password, kPasswordMin, kPasswordMax); }

HotspotConfig::HotspotConfig(std::string ssid, std::string password)
    : ssid_(std::move(ssid)), password_(std::move(password)) {
  // The checks read the members because the parameters have already been moved from. A throw here
  // means that no object comes into being.
  validatePassword(password_);
  validateSsid(ssid_);
}

HotspotConfig HotspotConfig::withGeneratedPassword(std::string ssid) {
  return HotspotConfig(std::move(ssid), generateHotspotPassword());
}

std::optional<HotspotConfig> HotspotConfig::fromJsonText(std::optional<std::string_view> text) {
  if (!text || text->empty()) return std::nullopt;
  try {
    const Json json = Json::parse(*text);
    if (!json.is_object()) return std::nullopt;
    const auto ssid = json.find("ssid");
    const auto password = json.find("password");
    if (ssid == json.end() || password == json.end() || !ssid->is_string() || !password->is_string()) {
      return std::nullopt;
    }
    // The constructor applies the length rules again, so a stored value that breaks one ends in
    // the catch below.
    return HotspotConfig(ssid->get<std::string>(), password->get<std::string>());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// fromJsonText() looks up these same two names, so changing one would make settings already stored
// read as none. dump() throws when a text is not valid UTF-8.
std::string HotspotConfig::toJsonText() const {
  Json json = Json::object();
  json["ssid"] = ssid_;
  json["password"] = password_;
  return json.dump();
}

std::string HotspotConfig::toString() const { return "HotspotConfig(ssid: " + ssid_ + ", password: ***)"; }

// Covers both fields that operator== compares, so equal values hash alike.
std::size_t HotspotConfig::hash() const {
  std::size_t seed = std::hash<std::string>{}(ssid_);
  hashCombine(seed, std::hash<std::string>{}(password_));
  return seed;
}

}  // namespace tarvex
