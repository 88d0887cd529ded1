// SPDX-License-Identifier: MIT
// Settings over a real database file: one row per key whatever the writes,
// exact keys, boolean texts, the whole map and its watch.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/daos/app_settings_dao.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/session/database_session.h"
#include "data/types/date_time.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Exercises the settings DAO against a real database file, from single values up to the watched
// map. Writes go through the DAO, or through writeSetting when they belong to a caller's
// transaction. Checks read either through the DAO or through rows(), which uses plain SQL to show
// what the table really holds. All calls are asynchronous and are awaited with runUntilComplete.
class AppSettingsDaoTest : public ::testing::Test {
 protected:
  AppSettingsDao& settings() { return db->appSettingsDao(); }

  std::vector<sqlite::QueryRow> rows() {
    return runUntilComplete(db->customSelect("SELECT key, value, updated_at FROM app_settings ORDER BY key"));
  }

  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
};

TEST_F(AppSettingsDaoTest, ASecondSetOfAKeyLeavesOneRowWithTheNewValueAndTime) {
  runUntilComplete(settings().set("businessName", "Café Uno"));
  // Moves the stored time far into the past. Without this, both sets could fall within one second,
  // and a time left unrefreshed by the second set would go unnoticed.
  runUntilComplete(db->customStatement("UPDATE app_settings SET updated_at = 1"));
  const std::int64_t before = DateTime::now().secondsSinceEpoch();
  runUntilComplete(settings().set("businessName", "Café Dos"));

  const auto stored = rows();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(std::get<std::string>(stored[0].at("value")), "Café Dos");
  EXPECT_GE(std::get<std::int64_t>(stored[0].at("updated_at")), before);
  EXPECT_EQ(runUntilComplete(settings().get("businessName")), "Café Dos");
}

TEST_F(AppSettingsDaoTest, KeysMatchExactlyAndARemovedOrMissingKeyReadsNone) {
  EXPECT_EQ(runUntilComplete(settings().get("theme")), std::nullopt);
  runUntilComplete(settings().set("theme", "dark"));
  runUntilComplete(settings().set("empty", ""));
  EXPECT_EQ(runUntilComplete(settings().get("Theme")), std::nullopt);
  // An empty text is a stored value and reads back as such, unlike a missing key, which reads as
  // none.
  EXPECT_EQ(runUntilComplete(settings().get("empty")), "");

  runUntilComplete(settings().remove("theme"));
  // Removing a key that was never set is no error and leaves the other rows alone: only "empty"
  // remains.
  runUntilComplete(settings().remove("never-set"));
  EXPECT_EQ(runUntilComplete(settings().get("theme")), std::nullopt);
  EXPECT_EQ(rows().size(), 1u);
}

TEST_F(AppSettingsDaoTest, OnlyTheExactTextTrueReadsTrue) {
  struct Case {
    std::string stored;
    bool expected;
  };
  for (const Case& c : {Case{"true", true}, Case{"TRUE", false}, Case{"True", false}, Case{"1", false},
                        Case{"", false}, Case{"false", false}}) {
    // The same key is overwritten on each pass, so getBool sees just the latest text.
    runUntilComplete(settings().set("flag", c.stored));
    EXPECT_EQ(runUntilComplete(settings().getBool("flag")), c.expected) << "stored \"" << c.stored << '"';
  }
  // A missing key gives no value at all, not false, so a caller can apply its own default.
  EXPECT_EQ(runUntilComplete(settings().getBool("missing")), std::nullopt);

  runUntilComplete(settings().setBool("autoUpdateEnabled", true));
  EXPECT_EQ(runUntilComplete(settings().get("autoUpdateEnabled")), "true");
  runUntilComplete(settings().setBool("autoUpdateEnabled", false));
  EXPECT_EQ(runUntilComplete(settings().getBool("autoUpdateEnabled")), false);
}

TEST_F(AppSettingsDaoTest, TheWatchedMapFollowsEverySetAndRemove) {
  EXPECT_EQ(runUntilComplete(settings().getAll()), SettingsMap{});

  std::vector<SettingsMap> seen;
  Subscription watch = settings().watchAll().listen([&](const SettingsMap& map) { seen.push_back(map); });
  // Each step waits for its map before the next write. That ties seen[0] to the initial state and
  // seen[1] to seen[3] to one write each, which the index checks below depend on.
  testing::runUntil([&] { return seen.size() == 1; }, testing::kDefaultTimeout, "first map");
  runUntilComplete(settings().set("language", "es"));
  testing::runUntil([&] { return seen.size() == 2; }, testing::kDefaultTimeout, "map after set");
  runUntilComplete(settings().set("currency", "ARS"));
  testing::runUntil([&] { return seen.size() == 3; }, testing::kDefaultTimeout, "map after second set");
  runUntilComplete(settings().remove("language"));
  testing::runUntil([&] { return seen.size() == 4; }, testing::kDefaultTimeout, "map after remove");

  EXPECT_EQ(seen[0], SettingsMap{});
  EXPECT_EQ(seen[1], (SettingsMap{{"language", "es"}}));
  EXPECT_EQ(seen[2], (SettingsMap{{"currency", "ARS"}, {"language", "es"}}));
  EXPECT_EQ(seen[3], (SettingsMap{{"currency", "ARS"}}));
  EXPECT_EQ(runUntilComplete(settings().getAll()), seen[3]);
}

TEST_F(AppSettingsDaoTest, ASetInsideTheCallersJobGoesWhenALaterStepFails) {
  auto job = db->runInTransaction({}, [](DatabaseSession& session) {
    // writeSetting works on the session of the running transaction, so the throw after it rolls
    // the setting back together with the rest of the job.
    writeSetting(session, "k", "v");
    throw std::runtime_error("later step failed");
  });
  // The job's own exception must reach the caller with its type unchanged.
  EXPECT_THROW(runUntilComplete(std::move(job)), std::runtime_error);
  EXPECT_EQ(runUntilComplete(settings().get("k")), std::nullopt);
}

}  // namespace
}  // namespace tarvex
