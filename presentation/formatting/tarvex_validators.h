// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

class AppLocalizations;

/// @brief The form fields' validators: none for a valid value, the error
/// text otherwise. A missing value is std::nullopt.
class TarvexValidators {
 public:
  /// Missing, or empty once white space is trimmed at both ends → `message`.
  static std::optional<std::string> required(std::optional<std::string_view> value, std::string_view message);

  /// Valid when the trimmed value is a finite decimal number above zero: "."
  /// is the decimal mark, a sign and an exponent are allowed ("1e3"); a comma
  /// ("1,5"), not-a-number and infinity ("nan", "inf", "1e999") are refused.
  static std::optional<std::string> positiveNumber(std::optional<std::string_view> value, std::string_view message);

  /// Optional field: a missing or blank value is valid. Otherwise the trimmed
  /// value must be a user part of ASCII letters, digits and "_.+-", one "@",
  /// and two or more dot-separated labels of ASCII letters, digits, "_" and
  /// "-", the last of two or more characters, with no ".." anywhere; else
  /// validationEmail.
  static std::optional<std::string> email(const AppLocalizations& messages, std::optional<std::string_view> value);
};

}  // namespace tarvex
