// SPDX-License-Identifier: MIT
#include "presentation/errors/friendly_error_message.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/errors/argument_error.h"
#include "core/errors/timeout_error.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"

namespace tarvex {

std::string friendlyErrorMessage(const AppLocalizations& messages, std::exception_ptr error) {
  if (!error) return std::string(messages.errorUnexpected());
  try {
    std::rethrow_exception(error);
  } catch (const AppException& exception) {
    return exception.message();
  } catch (const ArgumentError&) {
    // A value built in code against its rule: a fault, not a text misread.
    return std::string(messages.errorUnexpected());
  } catch (const nlohmann::json::parse_error&) {
    return std::string(messages.errorInvalidFormat());
  } catch (const std::invalid_argument&) {
    // What the parsers raise for a text they cannot read (std::stoi and the
    // like, DateTime, the refusal frames).
    return std::string(messages.errorInvalidFormat());
  } catch (const TimeoutError&) {
    return std::string(messages.errorTimeout());
  } catch (...) {
    return std::string(messages.errorUnexpected());
  }
}

}  // namespace tarvex
