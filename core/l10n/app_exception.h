// SPDX-License-Identifier: MIT
#pragma once

// AppException: the one error a user is shown. State holders, guards and
// mutation providers raise it for a rule the user can act on and wrap any
// other failure in it, so whatever reaches a screen has a message in the
// user's language.
//
//   try { ... } catch (...) {
//     throw toAppException(std::current_exception());
//   }
//   ...
//   } catch (const AppException& e) { label.set_text(e.message()); }

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

class AppLocalizations;
class Refusal;

enum class AppExceptionKind {
  unknown,             // wraps another error (or nothing)
  custom,              // a ready text
  entityInUse,         // a ready text: why the entity cannot be deleted
  noOpenWorkingTurn,
  unauthorized,
  invalidCredentials,
  noStock,
};

class AppException : public std::exception {
 public:
  /// Wraps nothing ("null" in toString()).
  static AppException unknown();
  /// Wraps a text: it is printed by toString() but is no technical detail.
  static AppException unknown(std::string text);
  /// Wraps an error; a wrapped AppException or any std::exception gives its
  /// text as the technical detail.
  static AppException unknown(std::exception_ptr error);
  static AppException custom(std::string text);
  static AppException entityInUse(std::string text);
  static AppException noOpenWorkingTurn() { return AppException(AppExceptionKind::noOpenWorkingTurn); }
  static AppException unauthorized() { return AppException(AppExceptionKind::unauthorized); }
  static AppException invalidCredentials() { return AppException(AppExceptionKind::invalidCredentials); }
  static AppException noStock() { return AppException(AppExceptionKind::noStock); }
  /// A refusal as the user is shown it: the checkout's missing stock, no
  /// open turn, a missing right and wrong credentials as their fixed cases,
  /// an entity still in use as entityInUse, any other rule as custom. The
  /// refusal is kept, so that message() words it in the language in force
  /// when it is shown; text() is its text in the language in force now.
  static AppException fromRefusal(const Refusal& refusal);

  AppExceptionKind kind() const noexcept { return kind_; }
  /// The text of custom and entityInUse; empty for the other cases.
  const std::string& text() const noexcept { return text_; }
  /// The error wrapped by unknown, when it wraps one (not a text).
  std::exception_ptr wrappedError() const noexcept { return wrapped_; }
  /// The refusal it was made from (fromRefusal), or null.
  const Refusal* refusal() const noexcept { return refusal_.get(); }

  /// In the current language (currentL10n()), looked up at each call.
  std::string message() const;
  /// In the reader's language: a refusal and the fixed cases are worded by
  /// `messages`; custom and entityInUse texts are given as they are.
  std::string message(const AppLocalizations& messages) const;
  /// For unknown wrapping an error: that error's text form; else none.
  std::optional<std::string> technicalDetail() const;
  /// unknown: "Error desconocido: " + the wrapped text or error ("null"
  /// when none), in the current language; every other case: message().
  std::string toString() const;
  /// message(), kept until the next call.
  const char* what() const noexcept override;

  /// Same case and the same data: texts by content; wrapped errors are equal
  /// when they are the same object, or of the same type with the same text.
  bool operator==(const AppException& other) const;
  std::size_t hash() const;

 private:
  explicit AppException(AppExceptionKind kind) : kind_(kind) {}

  AppExceptionKind kind_;
  std::string text_;
  bool wrapsText_ = false;
  std::exception_ptr wrapped_;
  std::shared_ptr<const Refusal> refusal_;
  mutable std::string whatText_;
};

/// The text form of any error: what() of a std::exception (message() of an
/// AppException), "Unknown error" for anything else, "null" for none.
std::string errorText(std::exception_ptr error);

/// The AppException a screen shows for `error`: an AppException as it is, a
/// Refusal (a rule the user can act on) as AppException::fromRefusal, any
/// other error unknown(it).
AppException toAppException(std::exception_ptr error);

}  // namespace tarvex

template <>
struct std::hash<tarvex::AppException> {
  std::size_t operator()(const tarvex::AppException& e) const { return e.hash(); }
};
