// SPDX-License-Identifier: MIT
#include "presentation/errors/friendly_error_message.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/errors/argument_error.h"
#include "core/errors/state_error.h"
#include "core/errors/timeout_error.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/refusal.h"
#include "data/validation/write_validation.h"
#include "network/sync/command_result.h"

namespace tarvex {
namespace {

// Runs the callable and hands back what it threw, or null if it threw nothing. This gives the
// tests the library's real exception types, and the exception_ptr keeps the exception alive after
// the handler ends.
template <class F>
std::exception_ptr thrownBy(F&& f) {
  try {
    f();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

TEST(FriendlyErrorMessage, EachKindOfErrorGetsItsSentence) {
  // The English texts are named explicitly, so the expected sentences do not depend on the default
  // locale, which other tests here change.
  const AppLocalizationsEn en;
  const std::string unexpected(en.errorUnexpected());
  const std::string format(en.errorInvalidFormat());
  const std::string timeout(en.errorTimeout());
  struct Case {
    const char* what;
    std::exception_ptr error;
    std::string expected;
  };
  // Errors that carry a text meant for the user show it, failed parsing reads as a format error,
  // and the rest fall back to the unexpected-error sentence. The two JSON rows mark the border: a
  // syntax error is a format error, but asking a number for a string is not. The last row throws
  // an int, which has no what() to read.
  const std::vector<Case> cases = {
      {"none", nullptr, unexpected},
      {"an AppException", std::make_exception_ptr(AppException::custom("Caja cerrada")), "Caja cerrada"},
      {"JSON that does not parse", thrownBy([] { auto parsed = nlohmann::json::parse("{oops"); }), format},
      {"a number that does not parse", thrownBy([] { (void)std::stoi("doce"); }), format},
      {"a refusal frame that does not parse", std::make_exception_ptr(RefusalFormatError("unknown kind")), format},
      {"a time-out", std::make_exception_ptr(TimeoutError("Command timeout")), timeout},
      {"a value against its rule", std::make_exception_ptr(ArgumentError("ssid", "", "too long")), unexpected},
      {"a JSON value of another type", thrownBy([] { (void)nlohmann::json(1).get<std::string>(); }), unexpected},
      {"a command the server refused",
       thrownBy([] { throwIfFailed(CommandResult::failure("Solo el administrador")); }),
       "Solo el administrador"},
      {"anything else", std::make_exception_ptr(std::runtime_error("Bad state")), unexpected},
      {"not even a std::exception", std::make_exception_ptr(42), unexpected},
  };
  for (const Case& c : cases) EXPECT_EQ(friendlyErrorMessage(en, c.error), c.expected) << c.what;
}

TEST(FriendlyErrorMessage, AValueTheColumnRulesRefuseReadsAsTheFieldsMessage) {
  const AppLocalizationsEn en;
  constexpr ColumnRule kRules[] = {
      {.sqlName = "name", .fieldName = "name", .requiredOnInsert = true, .minLength = 1, .maxLength = 100},
      {.sqlName = "notes", .fieldName = "notes", .maxLength = 255},
  };
  // Runs the real column check and returns its exception, so the test covers the path from a
  // broken rule to the sentence shown.
  auto refusalOf = [&](std::string name, std::string notes, bool inserting) {
    return thrownBy([&] {
      ensureWritable(
          kRules,
          [&](std::string_view column) -> std::optional<GivenValue> {
            // An empty name stands for a column that was not given at all, which the required rule
            // refuses on insert. Notes are given in each case, even when empty.
            if (column == "name") return name.empty() ? std::nullopt : std::optional(GivenValue::ofText(name));
            return GivenValue::ofText(notes);
          },
          inserting, [] { return std::string("Product(...)"); });
    });
  };
  struct Case {
    const char* what;
    std::exception_ptr error;
    std::string expected;
  };
  // Each row breaks one rule by the smallest step: 101 characters against 100, 256 against 255, or
  // no name on insert. The notes row has a valid name, so only the notes can be refused.
  const std::vector<Case> cases = {
      {"a name over its column's 100", refusalOf(std::string(101, 'n'), "", false), en.validationMaxLength(100)},
      {"notes over 255", refusalOf("Café", std::string(256, 'x'), false), en.validationMaxLength(255)},
      {"a missing name on insert", refusalOf("", "", true), std::string(en.validationRequired())},
  };
  for (const Case& c : cases) {
    // A null here means the check let the value through. Without this stop it would show up as a
    // puzzling mismatch with the unexpected-error sentence.
    ASSERT_TRUE(c.error) << c.what;
    EXPECT_EQ(friendlyErrorMessage(en, c.error), c.expected) << c.what;
  }
}

TEST(FriendlyErrorMessage, RefusalsAreWordedInTheReadersLanguageWhenShownNotWhenRaised) {
  const AppLocalizationsEn en;
  // Raised and converted while Spanish is in force.
  setDefaultLocaleName("es");
  const Refusal turnOpen(RefusalKind::turnAlreadyOpen);
  const Refusal missingTurn(RefusalKind::turnNotFound, {std::string("t9")});
  // The conversion must carry the refusal itself and not its Spanish text; otherwise the English
  // reader below would get Spanish.
  const AppException converted =
      toAppException(std::make_exception_ptr(turnOpen));
  const AppException inUse = AppException::fromRefusal(Refusal(RefusalKind::areaInUse));
  struct Case {
    const char* what;
    std::exception_ptr error;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a refusal as it was raised", std::make_exception_ptr(missingTurn), missingTurn.message(en)},
      {"a refusal converted to an AppException", std::make_exception_ptr(converted), turnOpen.message(en)},
      {"an entity in use", std::make_exception_ptr(inUse), Refusal(RefusalKind::areaInUse).message(en)},
      {"a fixed case", std::make_exception_ptr(AppException::noStock()), std::string(en.errNoStock())},
      {"a state that forbids the operation", std::make_exception_ptr(StateError("Solo administrador")),
       "Solo administrador"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(friendlyErrorMessage(en, c.error), c.expected) << c.what;
    // what() gives the Spanish wording here, so this guards against an expected value that is
    // itself in the wrong language.
    EXPECT_NE(c.expected, std::string(turnOpen.what())) << c.what;
  }
  // The language in force when the message is asked for, not when it was made.
  setDefaultLocaleName("en");
  // The same object answers in English and then in Spanish: message() builds its text at each call
  // from the locale then in force.
  EXPECT_EQ(converted.message(), turnOpen.message(en));
  setDefaultLocaleName("es");
  EXPECT_EQ(converted.message(), turnOpen.what());
}

// A refused write of a stock or money screen: the server's refusal shown in
// this terminal's own words, any other answer as its text.
TEST(FriendlyErrorMessage, AServersRefusalIsShownInItsOwnWordsAndAnyOtherAnswerAsItsText) {
  // A successful result passes through without throwing, so callers can wrap every answer in this
  // call.
  EXPECT_NO_THROW(throwIfFailed(CommandResult::ok("cmd_1")));

  const Refusal shortage(RefusalKind::insufficientProductStock, {std::string("p1")});
  // The answer holds both a plain text and the refusal as JSON under "refusal". The structured one
  // wins, so the server's own sentence is not shown.
  CommandResult refusedWith = CommandResult::error("cmd_1", "Exception: texto del servidor");
  refusedWith.resultData = Json{{"refusal", shortage.toJson()}};
  const std::optional<AppException> refused = shownAppException(thrownBy([&] { throwIfFailed(refusedWith); }));
  ASSERT_TRUE(refused.has_value());
  ASSERT_NE(refused->refusal(), nullptr);
  // Equality covers the trip through JSON: the refusal read back from the result matches the one
  // sent, argument included.
  EXPECT_EQ(*refused->refusal(), shortage);
  EXPECT_EQ(refused->message(), shortage.message(*currentL10n()));

  // With no refusal attached there is nothing to reword, so the server's text is shown exactly as
  // received, its "Bad state: " prefix included.
  const std::exception_ptr answered =
      thrownBy([] { throwIfFailed(CommandResult::error("cmd_1", "Bad state: Motivo obligatorio")); });
  ASSERT_NE(answered, nullptr);
  EXPECT_EQ(friendlyErrorMessage(*currentL10n(), answered), "Bad state: Motivo obligatorio");
}

}  // namespace
}  // namespace tarvex
