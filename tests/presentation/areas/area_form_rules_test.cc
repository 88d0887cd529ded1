// SPDX-License-Identifier: MIT
// The area dialog's start and what it stores, the switch and the summary;
// a deletion refused because kitchen orders name the area, shown with why.
#include "presentation/areas/area_form_rules.h"

#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "presentation/errors/friendly_error_message.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

// Checks the rules behind the area dialog at two levels. The first test calls plain functions: a
// draft is built from an optional area, turned into the fields to store, and an area is switched
// between active and paused. The other two go through saveArea and deleteAreaEverywhere with a
// ProviderContainer whose databaseProvider is overridden by an on-disk database, so the table's
// own limits take part. Those two set the default locale before any message is read and clear it
// at the end, and they let the container go out of scope before closing the database.
TEST(AreaFormRulesTest, TheDialogStartsFromTheAreaOrTheDefaultsAndStoresWhatWasTyped) {
  const AreaDraft fresh = areaDraftOf(std::nullopt);
  EXPECT_EQ(fresh.iconCode, 62124);
  EXPECT_EQ(fresh.colorValue, 0xFF1976D2);
  EXPECT_TRUE(fresh.active);
  // Icon and colour are left unset on purpose: opening this area must fill in the default icon,
  // while toggling it further down must not.
  const Area bare{.id = "a", .name = "Barra", .active = false};
  const AreaDraft opened = areaDraftOf(bare);
  EXPECT_EQ(opened.iconCode, 62124) << "an area without an icon opens with the default";
  EXPECT_FALSE(opened.active);

  struct Case {
    const char* what;
    AreaDraft draft;
    // An empty expected name means areaFieldsOf must return no fields at all; the expected
    // description is then not compared.
    std::optional<std::string> name;
    std::optional<std::string> description;
  };
  const std::vector<Case> cases = {
      {"only a name", {.name = "Cocina"}, "Cocina", std::nullopt},
      {"trimmed name", {.name = "  Cocina "}, "Cocina", std::nullopt},
      {"spaces as a description are kept", {.name = "Bar", .description = "   "}, "Bar", "   "},
      {"a blank name stores nothing", {.name = "   ", .description = "x"}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<AreaFields> fields = areaFieldsOf(c.draft);
    // Comparing two optionals covers both outcomes at once: a refused draft must match nullopt,
    // and an accepted one must carry the trimmed name, so "  Cocina " has to give "Cocina".
    EXPECT_EQ(fields ? std::optional(fields->name) : std::nullopt, c.name) << c.what;
    // Without this guard the blank-name case would dereference an empty optional.
    if (fields) {
      EXPECT_EQ(fields->description, c.description) << c.what;
    }
  }
  const AreaFields toggled = toggledAreaFields(bare);
  EXPECT_TRUE(toggled.active);
  EXPECT_FALSE(toggled.iconCode) << "switching keeps an unset icon unset";
  EXPECT_FALSE(toggled.colorValue);
  EXPECT_EQ(areaCounts({{.active = true}, {.active = false}, {.active = true}}),
            (AreaCounts{.all = 3, .active = 2, .paused = 1}));
}

TEST(AreaFormRulesTest, ANewAreaWithOnlyANameAndARefusedOne) {
  setDefaultLocaleName("en");
  testing::TemporaryFolder folder;
  // The test keeps its own shared pointer beside the container's, because it must still close the
  // database after the container is gone.
  auto database = std::make_shared<AppDatabase>(AppDatabase::Options{(folder.path() / "db.sqlite").string(), nullptr, false});
  {
    ProviderContainer container({databaseProvider.overrideWithValue(database)});
    // A single space trims to nothing, so the save fails with the translated message. The row
    // count of one further down also shows that this attempt wrote nothing.
    EXPECT_EQ(testing::failureOf([&] { testing::runUntilComplete(saveArea(container, std::nullopt, {.name = " "})); }),
              std::string(currentL10n()->sElNombreEsObligatorio()));
    testing::runUntilComplete(saveArea(container, std::nullopt, {.name = "Cocina"}));
    // In SQL, joining NULL with || makes the whole text NULL, so the description needs IFNULL to
    // show up as "-".
    const auto rows = testing::runUntilComplete(database->customSelect(
        "SELECT name || ':' || icon_code || ':' || color_value || ':' || active || ':' || IFNULL(description, '-') FROM areas"));
    ASSERT_EQ(rows.size(), 1u);
    // 4279858898 is 0xFF1976D2 in decimal, so the saved row carries the same default icon and
    // colour as a fresh draft.
    EXPECT_EQ(std::get<std::string>(rows.front().at(0)), "Cocina:62124:4279858898:1:-");
    // 101 characters is the shortest name over the limit.
    EXPECT_FALSE(testing::failureOf([&] {
                   testing::runUntilComplete(saveArea(container, std::nullopt, {.name = std::string(101, 'x')}));
                 }).empty())
        << "the table refuses a name over 100 characters";
  }
  testing::runUntilComplete(database->close());
  clearDefaultLocaleName();
}

TEST(AreaFormRulesTest, AnAreaKitchenOrdersNameStaysAndTheUserReadsWhy) {
  setDefaultLocaleName("en");
  testing::TemporaryFolder folder;
  auto database = std::make_shared<AppDatabase>(AppDatabase::Options{(folder.path() / "db.sqlite").string(), nullptr, false});
  {
    ProviderContainer container({databaseProvider.overrideWithValue(database)});
    testing::runUntilComplete(saveArea(container, std::nullopt, {.name = "Cocina"}));
    const auto ids = testing::runUntilComplete(database->customSelect("SELECT id FROM areas"));
    const std::string id = std::get<std::string>(ids.at(0).at("id"));
    // With enforcement off, the order below can name pre-sale p1 and turn t1, which this test
    // never creates. It is switched back on before the deletion, so that runs under the normal
    // rules.
    testing::runUntilComplete(database->customStatement("PRAGMA foreign_keys = OFF"));
    testing::runUntilComplete(database->customStatement(
        "INSERT INTO comandas (id, area_id, pre_sale_id, working_turn_id, status, created_at) VALUES "
        "('c1', '" + id + "', 'p1', 't1', 'pendiente', 1700000000)"));
    testing::runUntilComplete(database->customStatement("PRAGMA foreign_keys = ON"));

    std::string shown;
    // std::current_exception() only returns the failure while the handler is active, so the
    // message is made inside the catch. If the deletion went through, shown would stay empty and
    // the comparison below would fail.
    try {
      testing::runUntilComplete(deleteAreaEverywhere(container, id));
    } catch (...) {
      shown = friendlyErrorMessage(*currentL10n(), std::current_exception());
    }
    EXPECT_EQ(shown, std::string(currentL10n()->sNoSePuedeEliminarElAreaPorqueTiene()));
    EXPECT_EQ(testing::runUntilComplete(database->customSelect("SELECT id FROM areas")).size(), 1u);
  }
  testing::runUntilComplete(database->close());
  clearDefaultLocaleName();
}

}  // namespace
}  // namespace tarvex
