// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace tarvex {

/// @brief What a write gives for one column, reduced to what the validation tests.
///
/// `text` is only meaningful for Kind::text and must outlive the validation call.
struct GivenValue {
  enum class Kind {
    null,        ///< a plain SQL NULL
    text,        ///< a plain text value
    other,       ///< any other plain value (number, blob)
    expression,  ///< an SQL expression such as "stock - 1": never tested
  };
  Kind kind = Kind::null;
  std::string_view text;

  static GivenValue null() { return {Kind::null, {}}; }
  static GivenValue ofText(std::string_view t) { return {Kind::text, t}; }
  static GivenValue other() { return {Kind::other, {}}; }
  static GivenValue expression() { return {Kind::expression, {}}; }
};

}  // namespace tarvex
