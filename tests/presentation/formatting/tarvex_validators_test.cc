// SPDX-License-Identifier: MIT
#include "presentation/formatting/tarvex_validators.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"

namespace tarvex {
namespace {

// Feeds the form validators missing, blank, well-formed and malformed text. A validator answers
// nullopt for an accepted value and the message to show for a refused one. The number and email
// tests go through tables that pair each input with whether it is valid, and check the message as
// well on refusal.
TEST(TarvexValidators, RequiredRefusesMissingAndBlankValues) {
  EXPECT_EQ(TarvexValidators::required(std::nullopt, "Campo requerido"), "Campo requerido");
  EXPECT_EQ(TarvexValidators::required("", "Campo requerido"), "Campo requerido");
  EXPECT_EQ(TarvexValidators::required("   ", "Campo requerido"), "Campo requerido");
  // A no-break space between a tab and a newline counts as blank too, so trimming has to know more
  // than the ASCII spaces.
  EXPECT_EQ(TarvexValidators::required("\t\u00a0\n", "Campo requerido"), "Campo requerido");
  EXPECT_EQ(TarvexValidators::required(" x ", "Campo requerido"), std::nullopt);
}

TEST(TarvexValidators, PositiveNumberTakesOnlyFiniteDotDecimalsAboveZero) {
  struct Case {
    std::optional<std::string> value;
    bool valid;
  };
  // Spaces around the number are allowed, inside it they are not. 1e999 overflows to infinity and
  // 1e-999 underflows to zero, so both are refused although they are well written. Hexadecimal and
  // the names of infinity and NaN are refused as well.
  const std::vector<Case> cases{
      {"1", true},       {" 2.5 ", true},  {"1e3", true},     {"+4", true},       {".5", true},
      {"1E-2", true},    {std::nullopt, false}, {"", false},  {"  ", false},      {"0", false},
      {"-3", false},     {"0.0", false},   {"1,5", false},    {"abc", false},     {"1.5x", false},
      {"nan", false},    {"NaN", false},   {"inf", false},    {"Infinity", false}, {"-infinity", false},
      {"1e999", false},  {"1e-999", false}, {"0x10", false},  {"++1", false},     {"1 000", false}};
  for (const auto& c : cases) {
    const auto result = TarvexValidators::positiveNumber(c.value, "Número inválido");
    EXPECT_EQ(result == std::nullopt, c.valid) << (c.value ? "\"" + *c.value + "\"" : "missing");
    if (!c.valid) {
      EXPECT_EQ(result, "Número inválido");
    }
  }
}

TEST(TarvexValidators, EmailIsOptionalAndFollowsTheAddressPattern) {
  const auto es = lookupAppLocalizations(Locale("es"));
  const auto en = lookupAppLocalizations(Locale("en"));
  struct Case {
    std::optional<std::string> value;
    bool valid;
  };
  // Blank is accepted because the field is optional; a form that needs an address has to add the
  // required check. The domain needs a dot and an ending of at least two letters, empty parts
  // between dots are refused, and so are accented letters.
  const std::vector<Case> cases{
      {std::nullopt, true},           {"", true},                    {"   ", true},
      {"ana@tienda.com", true},       {" ana.perez+caja@mi-tienda.com.ve ", true},
      {"a_b@x_y.co", true},           {"ana@tienda", false},          {"ana..perez@tienda.com", false},
      {"ana@tienda..com", false},     {"ana@tienda.c", false},        {"@tienda.com", false},
      {"ana@.com", false},            {"ana@tienda.com.", false},     {"ana@@tienda.com", false},
      {"ana@ti@enda.com", false},     {"ana pérez@tienda.com", false}, {"añá@tienda.com", false},
      {"ana@tienda.com x", false}};
  for (const auto& c : cases) {
    const auto result = TarvexValidators::email(*es, c.value);
    EXPECT_EQ(result == std::nullopt, c.valid) << (c.value ? "\"" + *c.value + "\"" : "missing");
    if (!c.valid) {
      EXPECT_EQ(result, "Email inválido");
    }
  }
  // The message comes from the localizations passed in, not from the default locale.
  EXPECT_EQ(TarvexValidators::email(*en, "x@y"), std::string(en->validationEmail()));
  // A long pasted text is answered, not a stack overflow.
  EXPECT_EQ(TarvexValidators::email(*es, std::string(200000, 'a') + "@tienda.com"), std::nullopt);
}

}  // namespace
}  // namespace tarvex
