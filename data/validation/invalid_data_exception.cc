// SPDX-License-Identifier: MIT
#include "data/validation/invalid_data_exception.h"

namespace tarvex {
namespace {

// Builds the text and the state of a refused write's exception. The constructor folds the failures
// into one message for what() and keeps the list too, so callers can read either.
std::string composeMessage(const std::string& valuesText, const std::vector<ColumnFailure>& failures) {
  std::string message = "Sorry, " + valuesText + " cannot be used for that because: \n";
  for (const ColumnFailure& failure : failures) {
    message += "\u2022 " + failure.fieldName + ": " + failure.message + "\n";
  }
  return message;
}

}  // namespace

// The base class is initialised before failures_, so composeMessage still reads the full list
// before it is moved.
InvalidDataException::InvalidDataException(const std::string& valuesText, std::vector<ColumnFailure> failures)
    : std::runtime_error(composeMessage(valuesText, failures)), failures_(std::move(failures)) {}

std::string InvalidDataException::toString() const { return std::string("InvalidDataException: ") + what(); }

}  // namespace tarvex
