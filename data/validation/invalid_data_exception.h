// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace tarvex {

/// @brief One column that failed the write validation.
struct ColumnFailure {
  std::string fieldName;
  std::string message;

  bool operator==(const ColumnFailure&) const = default;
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
