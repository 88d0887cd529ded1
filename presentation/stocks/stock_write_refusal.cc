// SPDX-License-Identifier: MIT
#include "presentation/stocks/stock_write_refusal.h"

#include <stdexcept>
#include <string>

#include "core/async/cancellation.h"
#include "core/errors/state_error.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/refusal.h"

namespace tarvex {

std::exception_ptr shownStockWriteError(std::exception_ptr error) {
  if (!error) return error;
  try {
    std::rethrow_exception(error);
  } catch (const AppException&) {
    return error;
  } catch (const OperationCancelled&) {
    return error;
  } catch (const Refusal& refusal) {
    return std::make_exception_ptr(AppException::fromRefusal(refusal));
  } catch (const std::runtime_error& refused) {
    // The rights refusal and the server's answers carry a text for people.
    return std::make_exception_ptr(AppException::custom(refused.what()));
  } catch (...) {
    return error;
  }
}

void throwIfRefused(const CommandResult& result) {
  if (result.success) return;
  try {
    throwIfFailed(result);
  } catch (const Refusal& refusal) {
    // The server's refusal, worded in this terminal's language.
    throw AppException::fromRefusal(refusal);
  } catch (const StateError&) {
    // An answer without a refusal frame: the server's own text below.
  }
  throw AppException::custom(result.errorMessage.value_or(std::string(currentL10n()->errorUnexpected())));
}

}  // namespace tarvex
