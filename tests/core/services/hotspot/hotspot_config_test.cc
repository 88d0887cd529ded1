// SPDX-License-Identifier: MIT
#include "core/services/hotspot/hotspot_config.h"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

#include "core/errors/argument_error.h"
#include "core/services/hotspot/hotspot_password.h"

namespace tarvex {
namespace {

// Checks the rules for a hotspot name and pass phrase and the forms a config takes: object,
// printed text, JSON text and hash. The constructor is the gate: it throws an ArgumentError for
// bad input, while decoding stored JSON applies the same limits but gives no value instead of
// throwing. The last test draws many generated passwords and holds them against those limits. This
// helper builds texts whose UTF-8 size differs from their length in UTF-16 units.
std::string repeat(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(HotspotConfigTest, TheRulesCountUtf16UnitsCheckThePasswordFirstAndTrimOnlyTheName) {
  struct Case {
    std::string ssid;
    std::string password;
    std::string refused;  // parameter named by the error; empty when accepted
  };
  // Lengths are in UTF-16 units, not bytes: 32 times ñ is 64 bytes of UTF-8 but 32 units and fits,
  // while 17 emoji are 34 units and do not.
  const std::vector<Case> cases = {
      {"Tienda", "12345678", ""},
      {" Tienda ", "12345678", ""},
      {"   ", "12345678", "ssid"},
      {"\t\u00A0\u3000", "12345678", "ssid"},  // white space beyond ASCII is trimmed too
      {"", "12345678", "ssid"},
      {std::string(32, 'a'), "12345678", ""},
      {std::string(33, 'a'), "12345678", "ssid"},
      {"  " + std::string(32, 'a') + "  ", "12345678", ""},  // the spaces do not count
      {repeat("\U0001F600", 16), "12345678", ""},              // 16 pairs = 32 units
      {repeat("\U0001F600", 17), "12345678", "ssid"},
      {repeat("ñ", 32), "12345678", ""},
      {"Tienda", "1234567", "password"},
      {"Tienda", std::string(63, 'p'), ""},
      {"Tienda", std::string(64, 'p'), "password"},
      {"Tienda", "        ", ""},  // the pass phrase is not trimmed
      {"Tienda", " 123456 ", ""},
      {"Tienda", repeat("\U0001F600", 4), ""},  // 4 characters, 8 units
      {"", "1234567", "password"},              // both wrong: the pass phrase is named
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("ssid '" + c.ssid + "' password '" + c.password + "'");
    if (c.refused.empty()) {
      const HotspotConfig config(c.ssid, c.password);
      EXPECT_EQ(config.ssid(), c.ssid);  // stored as given
      EXPECT_EQ(config.password(), c.password);
      EXPECT_TRUE(isValidHotspotSsid(c.ssid));
      EXPECT_TRUE(isValidHotspotPassword(c.password));
      continue;
    }
    try {
      HotspotConfig(c.ssid, c.password);
      ADD_FAILURE() << "accepted";
    } catch (const ArgumentError& e) {
      EXPECT_EQ(e.name(), c.refused);
      // The error carries the value as it was passed in, with its surrounding white space.
      EXPECT_EQ(e.invalidValue(), c.refused == "ssid" ? c.ssid : c.password);
      EXPECT_EQ(e.message(), c.refused == "ssid" ? "debe tener entre 1 y 32 caracteres"
                                                 : "debe tener entre 8 y 63 caracteres");
      // The pass phrase must not reach the error text, whichever of the two parameters was
      // refused.
      EXPECT_EQ(std::string(e.what()).find(c.password), std::string::npos) << e.what();
    }
  }
}

TEST(HotspotConfigTest, TextFormEqualityAndHash) {
  const HotspotConfig config("Tienda Central", "s3cr3t-pass");
  EXPECT_EQ(config.toString(), "HotspotConfig(ssid: Tienda Central, password: ***)");
  EXPECT_EQ(config.toString().find("s3cr3t"), std::string::npos);

  const HotspotConfig same("Tienda Central", "s3cr3t-pass");
  const HotspotConfig otherPassword("Tienda Central", "s3cr3t-pasS");
  const HotspotConfig otherName("Tienda central", "s3cr3t-pass");
  EXPECT_EQ(config, same);
  EXPECT_EQ(std::hash<HotspotConfig>{}(config), std::hash<HotspotConfig>{}(same));
  EXPECT_NE(config, otherPassword);
  EXPECT_NE(config, otherName);
  // same collapses into config, so four entries leave three; the other two differ from it in the
  // case of one letter each.
  const std::unordered_set<HotspotConfig> set = {config, same, otherPassword, otherName};
  EXPECT_EQ(set.size(), 3u);
}

TEST(HotspotConfigTest, TheStoredJsonIsCompactSsidFirstAndDecodesToAnEqualConfig) {
  const HotspotConfig config("Tienda", "abc12345");
  EXPECT_EQ(config.toJsonText(), R"({"ssid":"Tienda","password":"abc12345"})");

  // Quotes, backslashes, separators and accented letters have to survive the escaping. The outer
  // spaces of the second name must come back too, because trimming is for the length check alone.
  for (const HotspotConfig& value : {config, HotspotConfig(" \"Café\";:,\\ ", "p\"a:s,s;w\\ord ñ"),
                                     HotspotConfig(std::string(32, 'x'), std::string(63, 'y'))}) {
    const std::optional<HotspotConfig> decoded = HotspotConfig::fromJsonText(value.toJsonText());
    ASSERT_TRUE(decoded.has_value()) << value.toJsonText();
    EXPECT_EQ(*decoded, value);
  }
  // Members in another order or with company still decode.
  EXPECT_EQ(HotspotConfig::fromJsonText(R"({"password":"abc12345","extra":1,"ssid":"Tienda"})"), config);
}

TEST(HotspotConfigTest, AnUnusableStoredValueDecodesToNone) {
  // Besides broken JSON the list has members that are missing, null or of another type, values the
  // constructor would refuse, and JSON wrapped once more in a string, which is not unwrapped.
  const std::vector<std::optional<std::string>> unusable = {
      std::nullopt,
      "",
      "null",
      "[]",
      "{}",
      "not json",
      R"({"ssid":"Tienda")",
      R"({"ssid":"Tienda"})",
      R"({"ssid":"Tienda","password":null})",
      R"({"ssid":"Tienda","password":12345678})",
      R"({"ssid":["Tienda"],"password":"abc12345"})",
      R"({"ssid":"Tienda","password":"short"})",
      R"({"ssid":"   ","password":"abc12345"})",
      R"("{\"ssid\":\"Tienda\",\"password\":\"abc12345\"}")",
  };
  for (const auto& text : unusable) {
    // Keeps a missing value apart from empty text: without text the view stays nullopt, and both
    // cases must decode to none.
    std::optional<std::string_view> view;
    if (text) view = *text;
    EXPECT_EQ(HotspotConfig::fromJsonText(view), std::nullopt) << text.value_or("(none)");
  }
}

TEST(HotspotPasswordTest, TenCharactersOfTheSixtyTwoEachTimeAnew) {
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::set<std::string> seen;
  std::set<char> used;
  // 2000 passwords of 10 characters are 20000 draws, about 322 for each of the 62 characters, so
  // one left out points to a wrong alphabet range and not to chance.
  for (int i = 0; i < 2000; ++i) {
    const std::string password = generateHotspotPassword();
    ASSERT_EQ(password.size(), 10u);
    ASSERT_EQ(password.find_first_not_of(alphabet), std::string::npos) << password;
    ASSERT_TRUE(isValidHotspotPassword(password));
    seen.insert(password);
    used.insert(password.begin(), password.end());
  }
  // There are 62^10 possible passwords, about 8.4e17, so a repeat within 2000 would point to poor
  // randomness, not to bad luck.
  EXPECT_EQ(seen.size(), 2000u);
  EXPECT_EQ(used.size(), alphabet.size());  // 20000 draws reach every character

  const HotspotConfig generated = HotspotConfig::withGeneratedPassword("Tienda");
  EXPECT_EQ(generated.ssid(), "Tienda");
  EXPECT_EQ(generated.password().size(), 10u);
  EXPECT_NE(generated.password(), HotspotConfig::withGeneratedPassword("Tienda").password());
}

}  // namespace
}  // namespace tarvex
