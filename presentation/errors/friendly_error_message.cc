// SPDX-License-Identifier: MIT
#include "presentation/errors/friendly_error_message.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/errors/argument_error.h"
#include "core/errors/state_error.h"
#include "core/errors/timeout_error.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/refusal.h"
#include "data/sqlite/storage_fault.h"
#include "data/validation/invalid_data_exception.h"
#include "network/backup/backup_file.h"

namespace tarvex {

std::optional<AppException> shownAppException(std::exception_ptr error) {
  if (!error) return std::nullopt;
  try {
    std::rethrow_exception(error);
  } catch (const AppException& exception) {
    return exception;
  } catch (const Refusal& refusal) {
    return AppException::fromRefusal(refusal);
  } catch (const BackupFileRefused& refused) {
    return AppException::custom(refused.message(*currentL10n()));
  } catch (...) {
  }
  // The disk is full, the file cannot be written or is damaged: the
  // cashier can act on each, so it is told as a refusal is.
  if (const std::optional<RefusalKind> fault = sqlite::storageFaultOf(error)) {
    return AppException::fromRefusal(Refusal(*fault));
  }
  return std::nullopt;
}

std::string friendlyErrorMessage(const AppLocalizations& messages, std::exception_ptr error) {
  if (!error) return std::string(messages.errorUnexpected());
  if (const std::optional<RefusalKind> fault = sqlite::storageFaultOf(error)) return Refusal(*fault).message(messages);
  try {
    std::rethrow_exception(error);
  } catch (const AppException& exception) {
    return exception.message(messages);
  } catch (const Refusal& refusal) {
    return refusal.message(messages);
  } catch (const BackupFileRefused& refused) {
    return refused.message(messages);
  } catch (const InvalidDataException& invalid) {
    // A value the database's column rules refused: the field's own text.
    const std::vector<ColumnFailure>& failures = invalid.failures();
    if (!failures.empty() && failures.front().rule == ColumnRuleBroken::maxLength) {
      return messages.validationMaxLength(failures.front().limit);
    }
    return std::string(messages.validationRequired());
  } catch (const StateError& refused) {
    return refused.what();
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
