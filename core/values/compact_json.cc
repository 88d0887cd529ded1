// SPDX-License-Identifier: MIT
#include "core/values/compact_json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tarvex {

using Json = nlohmann::ordered_json;

namespace {

// Whether any of the eight bytes is a control character, a quote, a
// backslash or not ASCII: each test sets a byte's high bit where it holds.
bool holdsSpecialByte(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  // Taking 1 from each byte sets the high bit of a zero byte, and ~w leaves out bytes that had it
  // already. A borrow can mark the byte above a real zero too, which does no harm because only
  // whether any bit is set counts.
  const auto zeroByteIn = [](std::uint64_t w) { return (w - kOnes) & ~w & kHighBits; };
  // The same trick with 0x20: 0x1F wraps to 0xFF and is marked, while a blank gives 0 and is not.
  // Bytes from 0x80 on are masked out here and caught by the plain `word` term below.
  const std::uint64_t below0x20 = (word - kOnes * 0x20) & ~word & kHighBits;
  return ((below0x20 | zeroByteIn(word ^ (kOnes * '"')) | zeroByteIn(word ^ (kOnes * '\\')) | word) & kHighBits) != 0;
}

}  // namespace

bool isPlainJsonText(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  // Most texts (ids, names, dates) are plain ASCII: eight bytes at a time
  // until the first that needs a closer look.
  std::size_t start = 0;
  for (; start + 8 <= size; start += 8) {
    std::uint64_t word;
    // Copied because the text need not be aligned for a 64-bit read; byte order does not matter to
    // a test for any byte.
    std::memcpy(&word, bytes + start, sizeof word);
    // A marked word is not yet a refusal, since it may hold valid multi-byte characters. `start`
    // stays at this word and all before it is ASCII, so the loop below never begins inside a
    // character.
    if (holdsSpecialByte(word)) break;
  }
  for (std::size_t i = start; i < size;) {
    const unsigned char c = bytes[i];
    if (c < 0x80) {
      if (c < 0x20 || c == '"' || c == '\\') return false;
      ++i;
      continue;
    }
    // The lead byte fixes the length and, for four leads, a narrower range for the second byte: E0
    // 80 80 fails because 0x80 is below 0xA0, and ED A0 80, a surrogate, because 0xA0 is above
    // 0x9F.
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // Must come before the continuation bytes are read: a character cut off by the end of the text
    // is refused here.
    if (size - i < length) return false;
    if (bytes[i + 1] < low || bytes[i + 1] > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF) return false;
    }
    i += length;
  }
  return true;
}

namespace {

// Whatever the fast paths leave (texts to escape or to mend, binary values)
// goes through the library's own writer.
void appendByLibrary(std::string& out, const Json& value) {
  // With `replace`, malformed UTF-8 becomes U+FFFD; the library's default handler would throw
  // instead.
  nlohmann::detail::serializer<Json> writer(nlohmann::detail::output_adapter<char, std::string>(out), ' ',
                                            Json::error_handler_t::replace);
  writer.dump(value, /*pretty_print=*/false, /*ensure_ascii=*/false, /*indent_step=*/0);
}

template <class Integer>
void appendInteger(std::string& out, Integer value) {
  // The longest 64-bit values take 20 characters, sign included, so the conversion cannot run out
  // of room and its error code is not read.
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

void appendReal(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char digits[64];
  // The library's own conversion rather than std::to_chars, so that reals keep its spelling, such
  // as 1.0 for one. It requires a finite value, hence the test above.
  const char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, static_cast<std::size_t>(end - digits));
}

}  // namespace

void appendJsonText(std::string& out, std::string_view text) {
  if (!isPlainJsonText(text)) return appendByLibrary(out, Json(text));
  out += '"';
  out += text;
  out += '"';
}

void appendJsonNumber(std::string& out, std::int64_t value) { appendInteger(out, value); }

void appendJsonNumber(std::string& out, double value) { appendReal(out, value); }

void appendJsonTextOrNull(std::string& out, const std::optional<std::string>& text) {
  if (text) appendJsonText(out, *text);
  else out += "null";
}

void appendCompactJson(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      // Walks the stored member sequence directly, which for ordered_json is insertion order.
      for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
        if (!first) out += ',';
        first = false;
        appendJsonText(out, key);
        out += ':';
        appendCompactJson(out, member);
      }
      out += '}';
      return;
    }
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const Json& element : value.get_ref<const Json::array_t&>()) {
        if (!first) out += ',';
        first = false;
        appendCompactJson(out, element);
      }
      out += ']';
      return;
    }
    case Json::value_t::string: return appendJsonText(out, value.get_ref<const std::string&>());
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
    case Json::value_t::number_integer: return appendInteger(out, value.get<std::int64_t>());
    // Kept apart from the signed case: 18446744073709551615 read as a signed number would come out
    // as -1.
    case Json::value_t::number_unsigned: return appendInteger(out, value.get<std::uint64_t>());
    case Json::value_t::number_float: return appendReal(out, value.get<double>());
    case Json::value_t::null: out += "null"; return;
    default: return appendByLibrary(out, value);
  }
}

std::string compactJson(const Json& value) {
  std::string out;
  out.reserve(256);
  appendCompactJson(out, value);
  return out;
}

}  // namespace tarvex
