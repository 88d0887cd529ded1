// SPDX-License-Identifier: MIT
#include "core/values/json_parse.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/values/compact_json.h"

namespace tarvex {
namespace {

using Json = nlohmann::ordered_json;

// Deeper trees are left to the library.
constexpr int kMaxDepth = 256;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// One pass over the text; every reading answers false where the library
/// would have to decide (it then reads the whole text again).
class QuickReader {
 public:
  explicit QuickReader(std::string_view text) : text_(text) {}

  std::optional<Json> document() {
    Json value;
    skipBlanks();
    if (!read(value, 0)) return std::nullopt;
    skipBlanks();
    if (at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void skipBlanks() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++at_;
    }
  }

  bool take(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool read(Json& out, int depth) {
    if (at_ >= text_.size() || depth > kMaxDepth) return false;
    switch (text_[at_]) {
      case '{': return readObject(out, depth);
      case '[': return readArray(out, depth);
      case '"': {
        std::string text;
        if (!readText(text)) return false;
        out = std::move(text);
        return true;
      }
      case 't': out = true; return take("true");
      case 'f': out = false; return take("false");
      case 'n': out = nullptr; return take("null");
      default: return readNumber(out);
    }
  }

  bool readText(std::string& out) {
    const std::size_t start = at_ + 1;
    const std::size_t end = text_.find('"', start);
    if (end == std::string_view::npos) return false;
    const std::string_view body = text_.substr(start, end - start);
    // A backslash, a control character or bytes that are not UTF-8: the library decides.
    if (!isPlainJsonText(body)) return false;
    out.assign(body);
    at_ = end + 1;
    return true;
  }

  bool readObject(Json& out, int depth) {
    ++at_;
    out = Json::object();
    Json::object_t& members = out.get_ref<Json::object_t&>();
    // Room for a message's or a row's keys at once: a member moved to new
    // room copies its (constant) key.
    members.reserve(16);
    skipBlanks();
    if (at_ < text_.size() && text_[at_] == '}') {
      ++at_;
      return true;
    }
    while (true) {
      skipBlanks();
      if (at_ >= text_.size() || text_[at_] != '"') return false;
      std::string key;
      if (!readText(key)) return false;
      skipBlanks();
      if (at_ >= text_.size() || text_[at_] != ':') return false;
      ++at_;
      skipBlanks();
      Json value;
      if (!read(value, depth + 1)) return false;
      // A key given twice: the library's rule for it stays the library's.
      if (!members.emplace(std::move(key), std::move(value)).second) return false;
      skipBlanks();
      if (at_ >= text_.size()) return false;
      if (text_[at_] == '}') {
        ++at_;
        return true;
      }
      if (text_[at_] != ',') return false;
      ++at_;
    }
  }

  bool readArray(Json& out, int depth) {
    ++at_;
    out = Json::array();
    Json::array_t& elements = out.get_ref<Json::array_t&>();
    skipBlanks();
    if (at_ < text_.size() && text_[at_] == ']') {
      ++at_;
      return true;
    }
    while (true) {
      skipBlanks();
      Json value;
      if (!read(value, depth + 1)) return false;
      elements.push_back(std::move(value));
      skipBlanks();
      if (at_ >= text_.size()) return false;
      if (text_[at_] == ']') {
        ++at_;
        return true;
      }
      if (text_[at_] != ',') return false;
      ++at_;
    }
  }

  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, as the library reads it:
  // an integer without a sign as unsigned, with one as signed, anything with
  // a fraction or an exponent as a real.
  bool readNumber(Json& out) {
    const std::size_t start = at_;
    std::size_t i = at_;
    const bool negative = i < text_.size() && text_[i] == '-';
    if (negative) ++i;
    if (i >= text_.size() || !isDigit(text_[i])) return false;
    if (text_[i] == '0') {
      ++i;
    } else {
      while (i < text_.size() && isDigit(text_[i])) ++i;
    }
    bool real = false;
    if (i < text_.size() && text_[i] == '.') {
      real = true;
      ++i;
      if (i >= text_.size() || !isDigit(text_[i])) return false;
      while (i < text_.size() && isDigit(text_[i])) ++i;
    }
    if (i < text_.size() && (text_[i] == 'e' || text_[i] == 'E')) {
      real = true;
      ++i;
      if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) ++i;
      if (i >= text_.size() || !isDigit(text_[i])) return false;
      while (i < text_.size() && isDigit(text_[i])) ++i;
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + i;
    if (real) {
      double value = 0;
      const auto [end, error] = std::from_chars(first, last, value);
      // Out of range (an overflow the library refuses, an underflow it reads): its call.
      if (error != std::errc() || end != last || !std::isfinite(value)) return false;
      out = value;
    } else if (negative) {
      std::int64_t value = 0;
      const auto [end, error] = std::from_chars(first, last, value);
      if (error != std::errc() || end != last) return false;
      out = value;
    } else {
      std::uint64_t value = 0;
      const auto [end, error] = std::from_chars(first, last, value);
      if (error != std::errc() || end != last) return false;
      out = value;
    }
    at_ = i;
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

Json parseJson(std::string_view text) {
  if (std::optional<Json> quick = QuickReader(text).document()) return std::move(*quick);
  return Json::parse(text);
}

Json parseJsonWithUniqueKeys(std::string_view text) {
  // The quick reader leaves every repeated key to the library: what it reads has none.
  if (std::optional<Json> quick = QuickReader(text).document()) return std::move(*quick);
  std::vector<std::unordered_set<std::string>> openObjects;  // the keys of each object being read, innermost last
  const Json::parser_callback_t refuseRepeats = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start: openObjects.emplace_back(); break;
      case Json::parse_event_t::key: {
        const std::string& key = parsed.get_ref<const std::string&>();
        if (!openObjects.back().insert(key).second) throw DuplicateJsonKey(key);
        break;
      }
      case Json::parse_event_t::object_end: openObjects.pop_back(); break;
      default: break;
    }
    return true;
  };
  return Json::parse(text, refuseRepeats);
}

}  // namespace tarvex
