// SPDX-License-Identifier: MIT
#include "core/l10n/app_language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace tarvex {
namespace {

// Checks how the interface language is chosen: a stored setting becomes an AppLanguage member, and
// the system member resolves through the platform's first locale, with Spanish as the fallback.
// Tables of cases feed the parameterised tests for both steps, and the remaining tests cover the
// member list, the parsing of locale names and the default platform source. That source is
// process-wide, so whoever replaces it has to put the default back.
struct FromSettingCase {
  std::optional<std::string> value;
  AppLanguage::Member expected;
};

class FromSetting : public ::testing::TestWithParam<FromSettingCase> {};

TEST_P(FromSetting, MapsStoredValueToMember) {
  const auto& c = GetParam();
  // An optional string has to be rebuilt as an optional view. The view points into the test
  // parameter, which outlives the call.
  const auto value = c.value ? std::optional<std::string_view>(*c.value) : std::nullopt;
  EXPECT_EQ(AppLanguage::fromSetting(value), c.expected) << (c.value ? *c.value : "<none>");
}

// Matching is exact: another case, a region suffix or a leading space all give system, the same as
// no stored value.
INSTANTIATE_TEST_SUITE_P(
    Values, FromSetting,
    ::testing::Values(FromSettingCase{std::nullopt, AppLanguage::system},
                      FromSettingCase{"", AppLanguage::system},
                      FromSettingCase{"EN", AppLanguage::system},
                      FromSettingCase{"es_ES", AppLanguage::system},
                      FromSettingCase{" pt", AppLanguage::system},
                      FromSettingCase{"klingon", AppLanguage::system},
                      FromSettingCase{"system", AppLanguage::system},
                      FromSettingCase{"pt", AppLanguage::pt},
                      FromSettingCase{"de", AppLanguage::de},
                      FromSettingCase{"zh", AppLanguage::zh}));

// Replaces the platform's preferred locales for one test.
class PlatformLocales {
 public:
  // The list is captured by value, so the source owns its copy and does not depend on the
  // argument's lifetime.
  explicit PlatformLocales(std::vector<Locale> locales) {
    setPlatformLocalesSource([locales] { return locales; });
  }
  // An empty function brings back the default source, so the next test does not see these locales.
  ~PlatformLocales() { setPlatformLocalesSource({}); }
};

struct EffectiveCase {
  const char* platform;  // nullptr: the platform reports no locale
  AppLanguage::Member member;
  AppLanguage::Member expected;
};

class Effective : public ::testing::TestWithParam<EffectiveCase> {};

TEST_P(Effective, ResolvesSystemFromPlatformAndKeepsExplicitChoice) {
  const auto& c = GetParam();
  // French always comes second, so a result of fr for the system member would mean that the search
  // went past the primary locale.
  PlatformLocales platform(c.platform ? std::vector<Locale>{Locale::fromName(c.platform), Locale("fr")}
                                      : std::vector<Locale>{});
  EXPECT_EQ(AppLanguage(c.member).effective(), c.expected) << (c.platform ? c.platform : "<none>");
}

// Catalan and Norwegian are unsupported and both end in Spanish, so the result for ca_ES does not
// come from its region. In the last two cases an explicit member wins over the platform.
INSTANTIATE_TEST_SUITE_P(
    Platforms, Effective,
    ::testing::Values(EffectiveCase{"en_US", AppLanguage::system, AppLanguage::en},
                      EffectiveCase{"ca_ES", AppLanguage::system, AppLanguage::es},
                      EffectiveCase{"zh_Hant_TW", AppLanguage::system, AppLanguage::zh},
                      EffectiveCase{"de_DE.UTF-8", AppLanguage::system, AppLanguage::de},
                      EffectiveCase{"ru-RU", AppLanguage::system, AppLanguage::ru},
                      // Only the primary locale counts, not the French second choice.
                      EffectiveCase{"nb_NO", AppLanguage::system, AppLanguage::es},
                      EffectiveCase{nullptr, AppLanguage::system, AppLanguage::es},
                      EffectiveCase{"en_US", AppLanguage::fr, AppLanguage::fr},
                      EffectiveCase{"ja_JP", AppLanguage::es, AppLanguage::es}));

TEST(AppLanguage, SupportedLocalesFollowMemberOrderWithoutSystem) {
  const auto locales = AppLanguage::supportedLocales();
  std::vector<std::string> codes;
  for (const auto& l : locales) codes.push_back(l.toString());
  EXPECT_EQ(codes, (std::vector<std::string>{"es", "en", "fr", "it", "pt", "ru", "ja", "zh", "de"}));
}

TEST(AppLanguage, NamesTextFormsAndLocales) {
  EXPECT_EQ(AppLanguage(AppLanguage::ja).toString(), "AppLanguage.ja");
  EXPECT_EQ(AppLanguage(AppLanguage::system).toString(), "AppLanguage.system");
  EXPECT_FALSE(AppLanguage(AppLanguage::system).locale().has_value());
  // Nine languages plus system. Each name must survive the round trip through fromSetting, or a
  // saved choice would come back as another one.
  ASSERT_EQ(AppLanguage::values().size(), 10u);
  for (AppLanguage member : AppLanguage::values()) {
    EXPECT_EQ(AppLanguage::fromSetting(member.name()), member) << member.name();
    // system has no locale, so dereferencing its optional would be undefined.
    if (member != AppLanguage::system) {
      EXPECT_EQ(member.locale()->toString(), member.name());
    }
  }
}

// Hyphen and underscore both separate parts, a four-letter part is the script, and encoding and
// modifier are cut off: es_ES.UTF-8@euro leaves es and ES. Old codes are replaced by the
// constructor too, not just by fromName.
TEST(Locale, ParsesPlatformNamesAndReplacesDeprecatedCodes) {
  EXPECT_EQ(Locale::fromName("zh_Hant_TW"), Locale("zh", "Hant", "TW"));
  EXPECT_EQ(Locale::fromName("es_ES.UTF-8@euro"), Locale("es", "", "ES"));
  EXPECT_EQ(Locale::fromName("en-GB").toString(), "en_GB");
  EXPECT_EQ(Locale::fromName("sr_Latn").toString(), "sr_Latn");
  EXPECT_EQ(Locale::fromName("iw_IL").languageCode, "he");
  EXPECT_EQ(Locale("in").languageCode, "id");
  EXPECT_EQ(Locale("mo").languageCode, "ro");
}

// The default source asks GLib, which reads LANGUAGE before the locale.
TEST(PlatformLocalesDefault, FollowsTheUsersLanguageList) {
  setPlatformLocalesSource({});
  const char* old = std::getenv("LANGUAGE");
  // Copied because the pointer from getenv may become invalid once setenv changes the variable.
  const std::string saved = old ? old : "";
  setenv("LANGUAGE", "pt_BR:en", 1);
  const auto locales = platformLocales();
  ASSERT_FALSE(locales.empty());
  EXPECT_EQ(locales.front(), Locale("pt", "", "BR"));
  // GLib ends its list with the "C" locale, which is no language and must have been filtered out.
  for (const auto& l : locales) EXPECT_NE(l.languageCode, "C");
  EXPECT_EQ(AppLanguage(AppLanguage::system).effective(), AppLanguage::pt);
  // A variable that was not set is removed again, since an empty one is not the same as none.
  if (old) {
    setenv("LANGUAGE", saved.c_str(), 1);
  } else {
    unsetenv("LANGUAGE");
  }
}

}  // namespace
}  // namespace tarvex
