// SPDX-License-Identifier: MIT
#include "core/l10n/app_exception.h"

#include <typeinfo>

#include "core/l10n/app_localizations.h"
#include "core/l10n/refusal.h"
#include "core/utils/app_logger.h"

namespace tarvex {
namespace {

// Gives every failure one form a screen can word: toAppException keeps an AppException, turns a
// Refusal into a case through fromRefusal and wraps anything else as unknown. The user's text
// comes from message(), while toString() and technicalDetail() expose what was wrapped. An
// exception_ptr can only be inspected by rethrowing it, so the helpers here rethrow and catch,
// from the most specific type to the least. Equality and hash rest on the same type names and
// texts, so the two must change together.
std::string typeNameOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // Through a reference to a polymorphic class typeid yields the thrown object's own type, not
    // std::exception.
    return typeid(e).name();
  } catch (...) {
    return {};
  }
}

}  // namespace

std::string errorText(std::exception_ptr error) {
  if (!error) return "null";
  try {
    std::rethrow_exception(error);
  } catch (const AppException& e) {
    return e.toString();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
}

AppException AppException::unknown() { return AppException(AppExceptionKind::unknown); }

AppException AppException::unknown(std::string text) {
  AppException e(AppExceptionKind::unknown);
  e.text_ = std::move(text);
  // Makes toString() print text_ rather than "null". wrapped_ stays null, so technicalDetail()
  // still returns nothing.
  e.wrapsText_ = true;
  return e;
}

AppException AppException::unknown(std::exception_ptr error) {
  AppException e(AppExceptionKind::unknown);
  e.wrapped_ = std::move(error);
  return e;
}

AppException AppException::custom(std::string text) {
  AppException e(AppExceptionKind::custom);
  e.text_ = std::move(text);
  return e;
}

AppException AppException::entityInUse(std::string text) {
  AppException e(AppExceptionKind::entityInUse);
  e.text_ = std::move(text);
  return e;
}

AppException AppException::fromRefusal(const Refusal& refusal) {
  // These four cases return before refusal_ is set: refusal() is null for them and message() takes
  // their wording from the catalogue.
  switch (refusal.kind()) {
    case RefusalKind::noStock: return noStock();
    case RefusalKind::noOpenWorkingTurn: return noOpenWorkingTurn();
    case RefusalKind::unauthorized: return unauthorized();
    case RefusalKind::invalidCredentials: return invalidCredentials();
    default: break;
  }
  // The temporary catalogue lives until the end of the full expression, long enough for message()
  // to read it.
  AppException e = refusal.isEntityInUse() ? entityInUse(refusal.message(*currentL10n()))
                                           : custom(refusal.message(*currentL10n()));
  // A copy, since the caught refusal may be gone by the time the message is shown. Copies of this
  // exception share it.
  e.refusal_ = std::make_shared<const Refusal>(refusal);
  return e;
}

std::string AppException::message() const {
  if (kind_ == AppExceptionKind::custom || kind_ == AppExceptionKind::entityInUse) {
    // A ready text needs no catalogue, so it returns before currentL10n() builds one.
    if (!refusal_) return text_;
  }
  return message(*currentL10n());
}

std::string AppException::message(const AppLocalizations& messages) const {
  if (refusal_) return refusal_->message(messages);
  switch (kind_) {
    case AppExceptionKind::custom:
    case AppExceptionKind::entityInUse: return text_;
    case AppExceptionKind::noOpenWorkingTurn: return std::string(messages.errNoOpenWorkingTurn());
    case AppExceptionKind::unauthorized: return std::string(messages.errUnauthorized());
    case AppExceptionKind::invalidCredentials: return std::string(messages.errInvalidCredentials());
    case AppExceptionKind::noStock: return std::string(messages.errNoStock());
    case AppExceptionKind::unknown: break;
  }
  return std::string(messages.errorUnexpected());
}

std::optional<std::string> AppException::technicalDetail() const {
  if (kind_ != AppExceptionKind::unknown || !wrapped_) return std::nullopt;
  return errorText(wrapped_);
}

std::string AppException::toString() const {
  if (kind_ != AppExceptionKind::unknown) return message();
  // A wrapped AppException goes through errorText back into toString(), so nested unknowns repeat
  // the prefix, once per level.
  std::string wrapped = wrapsText_ ? text_ : errorText(wrapped_);
  return std::string(currentL10n()->errUnknown()) + ": " + wrapped;
}

const char* AppException::what() const noexcept {
  try {
    // Building the text can throw, which noexcept would turn into termination; the handler leaves
    // an empty string instead. A later call rewrites whatText_, so earlier pointers must not be
    // kept.
    whatText_ = message();
  } catch (...) {
    whatText_.clear();
  }
  return whatText_.c_str();
}

bool AppException::operator==(const AppException& other) const {
  if (kind_ != other.kind_ || text_ != other.text_ || wrapsText_ != other.wrapsText_) return false;
  // Covers both being null as well as the same exception object, sparing the rethrows below.
  if (wrapped_ == other.wrapped_) return true;
  if (!wrapped_ || !other.wrapped_) return false;
  return typeNameOf(wrapped_) == typeNameOf(other.wrapped_) && errorText(wrapped_) == errorText(other.wrapped_);
}

std::size_t AppException::hash() const {
  std::size_t h = std::hash<int>{}(static_cast<int>(kind_));
  auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix(std::hash<std::string>{}(text_));
  // Uses the same two strings operator== compares, so equal wrapped errors in distinct objects
  // hash alike. wrapsText_ is left out, which can only cause a collision.
  if (wrapped_) mix(std::hash<std::string>{}(typeNameOf(wrapped_) + errorText(wrapped_)));
  return h;
}

AppException toAppException(std::exception_ptr error) {
  try {
    // A null pointer must not be rethrown; it skips the handlers and ends as an unknown that wraps
    // nothing.
    if (error) std::rethrow_exception(error);
  } catch (const AppException& e) {
    return e;
  } catch (const Refusal& refusal) {
    return AppException::fromRefusal(refusal);
  } catch (...) {
  }
  return AppException::unknown(error);
}

}  // namespace tarvex
