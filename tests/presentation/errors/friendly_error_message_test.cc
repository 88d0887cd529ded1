// SPDX-License-Identifier: MIT
#include "presentation/errors/friendly_error_message.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/errors/argument_error.h"
#include "core/errors/timeout_error.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/refusal.h"

namespace tarvex {
namespace {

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
  const AppLocalizationsEn en;
  const std::string unexpected(en.errorUnexpected());
  const std::string format(en.errorInvalidFormat());
  const std::string timeout(en.errorTimeout());
  struct Case {
    const char* what;
    std::exception_ptr error;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"none", nullptr, unexpected},
      {"an AppException", std::make_exception_ptr(AppException::custom("Caja cerrada")), "Caja cerrada"},
      {"JSON that does not parse", thrownBy([] { auto parsed = nlohmann::json::parse("{oops"); }), format},
      {"a number that does not parse", thrownBy([] { (void)std::stoi("doce"); }), format},
      {"a refusal frame that does not parse", std::make_exception_ptr(RefusalFormatError("unknown kind")), format},
      {"a time-out", std::make_exception_ptr(TimeoutError("Command timeout")), timeout},
      {"a value against its rule", std::make_exception_ptr(ArgumentError("ssid", "", "too long")), unexpected},
      {"a JSON value of another type", thrownBy([] { (void)nlohmann::json(1).get<std::string>(); }), unexpected},
      {"anything else", std::make_exception_ptr(std::runtime_error("Bad state")), unexpected},
      {"not even a std::exception", std::make_exception_ptr(42), unexpected},
  };
  for (const Case& c : cases) EXPECT_EQ(friendlyErrorMessage(en, c.error), c.expected) << c.what;
}

}  // namespace
}  // namespace tarvex
