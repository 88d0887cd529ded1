// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/l10n/refusal.h"
#include "core/values/value_type.h"

namespace tarvex {

/// A refusal that a command answers with a text of its own beside its frame:
/// the text terminals of every version read for that refusal (a stock
/// refusal's "Bad state: Stock insuficiente para ..."), whatever language
/// the server speaks.
class AnsweredRefusal : public Refusal {
 public:
  AnsweredRefusal(Refusal refusal, std::string answer)
      : Refusal(std::move(refusal)), answer_(std::make_shared<const std::string>(std::move(answer))) {}
  const std::string& answer() const noexcept { return *answer_; }

 private:
  std::shared_ptr<const std::string> answer_;  // shared: copying the exception never throws
};

/// The text a failed command or live query answers with: "Bad state: " and the message of a
/// StateError, "Unsupported operation: " and the message of an
/// UnsupportedOperation, an AnsweredRefusal's own text, "Exception: " and
/// the message of a Refusal in the process's default language (for the
/// sign-in, password and policy refusals and the checkout's stock check
/// "Bad state: " and the text earlier servers answered them with), or of
/// anything else (a database error).
std::string commandErrorText(const std::exception_ptr& error);

/// What a failed command answers beside its text: for a Refusal
/// {"refusal": its toJson()}, which the client's throwIfFailed raises again
/// as that refusal, worded in the client's language; the same for the
/// server's full disk, read-only or damaged database (their refusals);
/// nothing for any other error.
std::optional<Json> commandErrorData(const std::exception_ptr& error);

}  // namespace tarvex
