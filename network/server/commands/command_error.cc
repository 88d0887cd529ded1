// SPDX-License-Identifier: MIT
#include "network/server/commands/command_error.h"

#include "core/errors/state_error.h"
#include "core/errors/unsupported_operation.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/refusal.h"

namespace tarvex {

std::string commandErrorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const StateError& e) {
    return std::string("Bad state: ") + e.what();
  } catch (const UnsupportedOperation& e) {
    return std::string("Unsupported operation: ") + e.what();
  } catch (const Refusal& refusal) {
    // Worded in the server's language, as its own screens word it.
    return "Exception: " + refusal.message(*currentL10n());
  } catch (const std::exception& e) {
    return std::string("Exception: ") + e.what();
  } catch (...) {
    return "Exception: unknown error";
  }
}

std::optional<Json> commandErrorData(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const Refusal& refusal) {
    return Json{{"refusal", refusal.toJson()}};
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace tarvex
