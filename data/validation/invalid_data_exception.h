// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace tarvex {

/// @brief Which of a column's write rules a value broke.
enum class ColumnRuleBroken { required, notNullable, minLength, maxLength };

/// @brief One column that failed the write validation.
///
/// `rule` and `limit` say in figures what `message` says in words, so the
/// screens can show the field's own text ("at most 255 characters"); two
/// failures are the same when their field and message are.
struct ColumnFailure {
  std::string fieldName;
  std::string message;
  ColumnRuleBroken rule = ColumnRuleBroken::required;
  /// The length bound a minLength or maxLength failure broke; 0 otherwise.
  int limit = 0;

  bool operator==(const ColumnFailure& other) const {
    return fieldName == other.fieldName && message == other.message;
  }
};

/// @brief A write refused by the validation before any SQL ran.
///
/// what() is the message: "Sorry, <text form> cannot be used for that because: \n"
/// and one "• field: message\n" line per failed column, in column order.
/// toString() is the message preceded by "InvalidDataException: ".
class InvalidDataException : public std::runtime_error {
 public:
  InvalidDataException(const std::string& valuesText, std::vector<ColumnFailure> failures);

  const std::vector<ColumnFailure>& failures() const noexcept { return failures_; }
  std::string toString() const;

 private:
  std::vector<ColumnFailure> failures_;
};

}  // namespace tarvex
