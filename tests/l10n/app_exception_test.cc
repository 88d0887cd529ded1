// SPDX-License-Identifier: MIT
#include "core/l10n/app_exception.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/l10n/app_localizations.h"
#include "core/l10n/refusal.h"
#include "support/failure_of.h"

namespace tarvex {
namespace {

// Checks how failures become the text a user reads: an AppException carries a kind and looks up
// its message when asked, while toAppException and fromRefusal turn other errors into one. The
// default locale is shared by the whole process, so tests that compare translated text set it
// first.
TEST(AppExceptionTest, MessagesFollowTheLanguageInForceWhenRead) {
  AppException e = AppException::noOpenWorkingTurn();
  setDefaultLocaleName("es");
  EXPECT_EQ(e.message(), "No hay un turno abierto");
  setDefaultLocaleName("en");
  EXPECT_EQ(e.message(), "No open shift");
  EXPECT_EQ(AppException::noStock().message(), "No products available");
  EXPECT_EQ(AppException::unknown().message(), "An unexpected error occurred");
  EXPECT_EQ(AppException::unknown().toString(), "Unknown error: null");
  // Puts Spanish back, as the setting outlives this test.
  setDefaultLocaleName("es");
}

TEST(AppExceptionTest, TechnicalDetailAndEquality) {
  // Only a thrown exception supplies a detail, taken from its what(); a plain string gives none.
  EXPECT_EQ(AppException::unknown(std::string("texto")).technicalDetail(), std::nullopt);
  auto error = std::make_exception_ptr(std::runtime_error("disk full"));
  EXPECT_EQ(AppException::unknown(error).technicalDetail(), "disk full");
  EXPECT_EQ(AppException::custom("a"), AppException::custom("a"));
  // The kind takes part in equality, so the same text under two kinds differs.
  EXPECT_NE(AppException::custom("a"), AppException::entityInUse("a"));
  EXPECT_EQ(AppException::noStock(), AppException::noStock());
  EXPECT_EQ(AppException::noStock().hash(), AppException::noStock().hash());
  EXPECT_EQ(AppException::custom("").message(), "");
}

TEST(AppExceptionTest, AnAppExceptionPassesAndAnyOtherErrorBecomesUnknown) {
  auto unauthorized = std::make_exception_ptr(AppException::unauthorized());
  auto other = std::make_exception_ptr(std::runtime_error("boom"));
  EXPECT_EQ(toAppException(unauthorized), AppException::unauthorized());
  AppException wrapped = toAppException(other);
  EXPECT_EQ(wrapped.kind(), AppExceptionKind::unknown);
  EXPECT_EQ(wrapped.technicalDetail(), "boom");
}

TEST(AppExceptionTest, RefusalsBecomeTheCasesTheUserIsShown) {
  setDefaultLocaleName("es");
  // The product named in the refusal is dropped: the result equals a plain noStock.
  EXPECT_EQ(AppException::fromRefusal(Refusal(RefusalKind::noStock, {std::string("milk")})), AppException::noStock());
  EXPECT_EQ(AppException::fromRefusal(Refusal(RefusalKind::invalidCredentials)), AppException::invalidCredentials());
  AppException inUse = AppException::fromRefusal(Refusal(RefusalKind::ingredientInRecipe));
  EXPECT_EQ(inUse.kind(), AppExceptionKind::entityInUse);
  // This kind keeps the refusal's own wording, whereas noStock and invalidCredentials have fixed
  // messages.
  EXPECT_EQ(inUse.message(), Refusal(RefusalKind::ingredientInRecipe).what());
  EXPECT_EQ(toAppException(std::make_exception_ptr(Refusal(RefusalKind::turnAlreadyOpen))),
            AppException::custom(Refusal(RefusalKind::turnAlreadyOpen).what()));
}

}  // namespace
}  // namespace tarvex
