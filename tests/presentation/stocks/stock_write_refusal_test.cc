// SPDX-License-Identifier: MIT
#include "presentation/stocks/stock_write_refusal.h"

#include <gtest/gtest.h>

#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/refusal.h"

namespace tarvex {
namespace {

// Checks how the outcome of a command reaches the user through throwIfRefused. refusedWith builds
// an error result that also carries a serialized refusal, shownFor runs the call and returns the
// exception it threw, and the test compares that exception with the refusal or with the plain
// error text.
CommandResult refusedWith(const Refusal& refusal) {
  CommandResult result = CommandResult::error("cmd_1", "Exception: texto del servidor");
  result.resultData = Json{{"refusal", refusal.toJson()}};
  return result;
}

AppException shownFor(const CommandResult& result) {
  try {
    throwIfRefused(result);
  } catch (const AppException& shown) {
    return shown;
  }
  // Reaching this point means nothing was caught. The failure is recorded here, and the value
  // returned below merely lets the test continue.
  ADD_FAILURE() << "nothing was thrown";
  return AppException::unknown();
}

TEST(StockWriteRefusalTest, AServersRefusalIsShownInItsOwnWordsAndAnyOtherAnswerAsItsText) {
  EXPECT_NO_THROW(throwIfRefused(CommandResult::ok("cmd_1")));

  const Refusal shortage(RefusalKind::insufficientProductStock, {std::string("p1")});
  const AppException refused = shownFor(refusedWith(shortage));
  // An ASSERT, because the next lines dereference this pointer.
  ASSERT_NE(refused.refusal(), nullptr);
  EXPECT_EQ(*refused.refusal(), shortage);
  EXPECT_EQ(refused.message(), shortage.message(*currentL10n()));

  const AppException answered = shownFor(CommandResult::error("cmd_1", "Bad state: Motivo obligatorio"));
  EXPECT_EQ(answered.kind(), AppExceptionKind::custom);
  EXPECT_EQ(answered.text(), "Bad state: Motivo obligatorio");
}

}  // namespace
}  // namespace tarvex
