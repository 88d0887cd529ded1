// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "presentation/icons/app_icons.h"

namespace tarvex {
namespace {

std::vector<std::string_view> appIconNamesOf(const std::vector<IconEntry>& entries) {
  std::vector<std::string_view> names;
  for (const IconEntry& entry : entries) names.push_back(entry.name);
  return names;
}

TEST(AppIcons, ByCodePointFallsBackToThePlaceGlyph) {
  struct Case {
    std::optional<int> code;
    int glyph;
  };
  for (const Case& c : std::vector<Case>{{std::nullopt, 0xF2AC}, {0xF2AC, 0xF2AC}, {0xF316, 0xF316},
                                         {0x41, 0xF2AC}, {0xF248, 0xF248}, {-2, 0xF2AC}})
    EXPECT_EQ(AppIcons::byCodePoint(c.code), c.glyph) << (c.code ? *c.code : -999);
}

TEST(AppIcons, DeduplicatedEntriesKeepTheFirstEntryOfEachGlyphInTableOrder) {
  const auto& all = AppIcons::all();
  const auto& kept = AppIcons::deduplicatedEntries();
  ASSERT_EQ(all.size(), 636u);
  ASSERT_EQ(kept.size(), 466u);
  EXPECT_EQ(all.front(), (IconEntry{"lugar", 0xF2AC}));
  EXPECT_EQ(all.back(), (IconEntry{"verificacion_precio", 0xF2CC}));

  const auto keptNames = appIconNamesOf(kept);
  EXPECT_NE(std::ranges::find(keptNames, "parrilla"), keptNames.end());
  EXPECT_EQ(std::ranges::find(keptNames, "cobertizo"), keptNames.end());
  // The names that occur twice: "nfc" keeps its first place, the second
  // "reconocimiento" shares the glyph of "premio".
  EXPECT_EQ(std::ranges::count(appIconNamesOf(all), "nfc"), 2);
  EXPECT_EQ(std::ranges::count(keptNames, "nfc"), 1);
  EXPECT_EQ(std::ranges::count(keptNames, "reconocimiento"), 1);

  // Kept entries are a subsequence of the table with distinct glyphs.
  std::set<int> glyphs;
  auto next = all.begin();
  for (const IconEntry& entry : kept) {
    EXPECT_TRUE(glyphs.insert(entry.codePoint).second) << entry.name;
    next = std::find(next, all.end(), entry);
    ASSERT_NE(next, all.end()) << entry.name << " out of table order";
  }
  // ...and every dropped entry's glyph is one an earlier entry has.
  for (const IconEntry& entry : all) EXPECT_TRUE(glyphs.contains(entry.codePoint)) << entry.name;
}

// The bundled icon font is built from code_points.tsv: every glyph of the
// table must be there, listed with exactly the table's names for it, so that
// the font and the table cannot drift apart.
TEST(AppIcons, EveryGlyphIsMappedByTheIconFontUnderTheTablesNames) {
  const std::filesystem::path root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
  std::ifstream list(root / "assets" / "fonts" / "material_icons" / "code_points.tsv");
  ASSERT_TRUE(list) << "code_points.tsv not found";
  std::map<int, std::set<std::string>> mapped;
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string code, icon, names;
    std::getline(fields, code, '\t');
    std::getline(fields, icon, '\t');
    std::getline(fields, names);
    std::set<std::string>& into = mapped[std::stoi(code, nullptr, 16)];
    std::istringstream each(names);
    for (std::string name; std::getline(each, name, ',');) into.insert(name.substr(name.find_first_not_of(' ')));
  }
  std::map<int, std::set<std::string>> tableNames;
  for (const IconEntry& entry : AppIcons::all()) tableNames[entry.codePoint].insert(std::string(entry.name));
  for (const auto& [code, names] : tableNames) {
    ASSERT_TRUE(mapped.contains(code)) << std::hex << code << " is not in the icon font";
    EXPECT_EQ(mapped.at(code), names) << std::hex << code;
  }
}

}  // namespace
}  // namespace tarvex
