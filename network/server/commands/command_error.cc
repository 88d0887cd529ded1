// SPDX-License-Identifier: MIT
#include "network/server/commands/command_error.h"

#include "core/errors/state_error.h"
#include "core/errors/unsupported_operation.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/refusal.h"
#include "data/sqlite/storage_fault.h"

namespace tarvex {
namespace {

// The refusals a server of an earlier version answered as state errors keep
// that text, so that such a client still shows them and still knows a wrong
// current password by it: the change policy's and the checkout's stock
// check's fixed Spanish texts, the sign-in's and the password check's in the
// server's language.
std::optional<std::string> earlierStateErrorText(const Refusal& refusal) {
  switch (refusal.kind()) {
    case RefusalKind::noAuthenticatedActor:
    case RefusalKind::roleMayNotEditRecords:
    case RefusalKind::reasonRequired:
    case RefusalKind::reasonTooLong:
    case RefusalKind::wrongCurrentPassword:
    case RefusalKind::noStock:
      return std::string(refusal.what());
    case RefusalKind::wrongCredentials:
    case RefusalKind::wrongPassword:
      return refusal.message(*currentL10n());
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string commandErrorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const StateError& e) {
    return std::string("Bad state: ") + e.what();
  } catch (const UnsupportedOperation& e) {
    return std::string("Unsupported operation: ") + e.what();
  } catch (const AnsweredRefusal& refusal) {
    return refusal.answer();
  } catch (const Refusal& refusal) {
    if (const std::optional<std::string> earlier = earlierStateErrorText(refusal)) return "Bad state: " + *earlier;
    // Worded in the server's language, as its own screens word it.
    return "Exception: " + refusal.message(*currentL10n());
  } catch (const std::exception& e) {
    // The server's disk full, read-only or damaged: the client names it too.
    if (const std::optional<RefusalKind> fault = sqlite::storageFaultOf(error)) {
      return "Exception: " + Refusal(*fault).message(*currentL10n());
    }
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
  }
  if (const std::optional<RefusalKind> fault = sqlite::storageFaultOf(error)) {
    return Json{{"refusal", Refusal(*fault).toJson()}};
  }
  return std::nullopt;
}

}  // namespace tarvex
