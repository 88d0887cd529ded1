// SPDX-License-Identifier: MIT
#include "core/l10n/device_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace tarvex {
namespace {

bool isListed(AppLanguage language, const std::string& name) {
  const auto& names = DeviceNames::forLanguage(language);
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::set<std::string> allNames(AppLanguage language) {
  const auto& names = DeviceNames::forLanguage(language);
  return {names.begin(), names.end()};
}

TEST(DeviceNames, EveryLanguageHasTwentyDistinctNamesInTheSameOrder) {
  for (AppLanguage language : AppLanguage::values()) {
    if (language == AppLanguage::system) continue;
    EXPECT_EQ(allNames(language).size(), 20u) << language.name();
  }
  EXPECT_EQ(DeviceNames::forLanguage(AppLanguage::es).front(), "Lobo Solitario");
  EXPECT_EQ(DeviceNames::forLanguage(AppLanguage::en).front(), "Lone Wolf");
  EXPECT_EQ(DeviceNames::forLanguage(AppLanguage::pt)[15], "Beija-flor Veloz");
  EXPECT_EQ(DeviceNames::forLanguage(AppLanguage::zh).back(), "狡猾郊狼");
}

TEST(DeviceNames, SystemFollowsThePlatformLanguage) {
  setPlatformLocalesSource([] { return std::vector<Locale>{Locale("de", "", "DE")}; });
  EXPECT_EQ(&DeviceNames::forLanguage(AppLanguage::system), &DeviceNames::forLanguage(AppLanguage::de));
  setPlatformLocalesSource({});
}

TEST(DeviceNames, SeededPicksRepeat) {
  DeviceNames::RandomEngine first(7);
  DeviceNames::RandomEngine second(7);
  for (int i = 0; i < 5; ++i) {
    const std::string name = DeviceNames::random(AppLanguage::fr, first);
    EXPECT_TRUE(isListed(AppLanguage::fr, name)) << name;
    EXPECT_EQ(DeviceNames::random(AppLanguage::fr, second), name);
  }
  EXPECT_TRUE(isListed(AppLanguage::it, DeviceNames::random(AppLanguage::it)));
}

TEST(DeviceNames, WantedNameFreeIsGivenTrimmed) {
  EXPECT_EQ(DeviceNames::pickUnused(AppLanguage::es, {"Caja 1"}, "  Barra\u00a0 "), "Barra");
}

TEST(DeviceNames, WantedNameTakenGivesTheFirstFreeNameOfTheShuffledList) {
  const std::set<std::string> used{"Lobo Solitario", "Búho Nocturno"};
  for (std::uint64_t seed = 0; seed < 20; ++seed) {
    DeviceNames::RandomEngine engine(seed);
    const std::string name = DeviceNames::pickUnused(AppLanguage::es, used, "  Lobo Solitario ", engine);
    EXPECT_TRUE(isListed(AppLanguage::es, name)) << name;
    EXPECT_FALSE(used.contains(name)) << name;

    // The same shuffle, with the used names left out, starts with that name.
    DeviceNames::RandomEngine replay(seed);
    auto shuffled = DeviceNames::forLanguage(AppLanguage::es);
    std::shuffle(shuffled.begin(), shuffled.end(), replay);
    std::erase_if(shuffled, [&](const std::string& n) { return used.contains(n); });
    EXPECT_EQ(name, shuffled.front());
  }
  // A blank wanted name counts as none.
  EXPECT_TRUE(isListed(AppLanguage::en, DeviceNames::pickUnused(AppLanguage::en, {}, "   ")));
}

TEST(DeviceNames, AllNamesUsedNumbersTheBase) {
  std::set<std::string> used = allNames(AppLanguage::es);
  const std::string second = DeviceNames::pickUnused(AppLanguage::es, used, std::nullopt);
  ASSERT_GT(second.size(), 2u);
  EXPECT_EQ(second.substr(second.size() - 2), " 2");
  EXPECT_TRUE(isListed(AppLanguage::es, second.substr(0, second.size() - 2))) << second;

  // With every " 2" form taken as well the numbering goes on.
  for (const auto& name : allNames(AppLanguage::es)) used.insert(name + " 2");
  const std::string third = DeviceNames::pickUnused(AppLanguage::es, used, std::nullopt);
  EXPECT_EQ(third.substr(third.size() - 2), " 3");

  // With one name's " 2" form taken, the same shuffle numbers that name on.
  std::set<std::string> onlyOneSecond = allNames(AppLanguage::es);
  DeviceNames::RandomEngine firstRun(11);
  const std::string numbered = DeviceNames::pickUnused(AppLanguage::es, onlyOneSecond, std::nullopt, firstRun);
  onlyOneSecond.insert(numbered);
  DeviceNames::RandomEngine secondRun(11);
  EXPECT_EQ(DeviceNames::pickUnused(AppLanguage::es, onlyOneSecond, std::nullopt, secondRun),
            numbered.substr(0, numbered.size() - 2) + " 3");

  // A wanted name that is taken is the base.
  used.insert("Barra");
  used.insert("Barra 2");
  EXPECT_EQ(DeviceNames::pickUnused(AppLanguage::es, used, " Barra "), "Barra 3");
}

}  // namespace
}  // namespace tarvex
