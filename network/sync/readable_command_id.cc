// SPDX-License-Identifier: MIT
#include "network/sync/readable_command_id.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/values/value_type.h"

namespace tarvex {
namespace {

// Streams the text and keeps only the two values it needs; a fault of the
// text ends the reading, with what came before it kept.
class CommandIdReader {
 public:
  using string_t = Json::string_t;
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using binary_t = Json::binary_t;

  std::optional<std::string> commandId() const {
    if (ambiguous_ || !id_ || (type_ && *type_ != "command")) return std::nullopt;
    return id_;
  }

  bool null() { return value(nullptr); }
  bool boolean(bool) { return value(nullptr); }
  bool number_integer(number_integer_t) { return value(nullptr); }
  bool number_unsigned(number_unsigned_t) { return value(nullptr); }
  bool number_float(number_float_t, const string_t&) { return value(nullptr); }
  bool string(string_t& text) { return value(&text); }
  bool binary(binary_t&) { return value(nullptr); }
  bool start_object(std::size_t) {
    value(nullptr);
    path_.push_back({true, {}});
    return true;
  }
  bool key(string_t& name) {
    path_.back().key = name;
    return true;
  }
  bool end_object() {
    path_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    value(nullptr);
    path_.push_back({false, {}});
    return true;
  }
  bool end_array() {
    path_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const Json::exception&) { return false; }

 private:
  struct Level {
    bool object = false;
    std::string key;
  };

  // A value at the place the path names; `text` when it is a text.
  bool value(const string_t* text) {
    if (path_.size() == 1 && path_[0].object && path_[0].key == "type") take(type_, text);
    if (path_.size() == 2 && path_[0].object && path_[0].key == "command" && path_[1].object && path_[1].key == "id")
      take(id_, text);
    return true;
  }

  // Given twice, or not a text: what the sender meant is unknown.
  void take(std::optional<std::string>& slot, const string_t* text) {
    if (slot || !text) ambiguous_ = true;
    if (text) slot = *text;
  }

  std::vector<Level> path_;
  std::optional<std::string> type_;
  std::optional<std::string> id_;
  bool ambiguous_ = false;
};

}  // namespace

std::optional<std::string> readableCommandId(std::string_view text) {
  CommandIdReader reader;
  Json::sax_parse(text, &reader);
  return reader.commandId();
}

}  // namespace tarvex
