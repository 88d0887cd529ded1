// SPDX-License-Identifier: MIT
#include "core/preferences/preferences_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/file_contents.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Checks a preferences store through its effect on disk: a test changes values through one store,
// opens a second on the same folder and compares what that one reads back. The fixture gives each
// test its own temporary folder, and its open() runs the asynchronous open to completion, so a
// failed open surfaces as an exception in the test body.
class PreferencesStoreTest : public ::testing::Test {
 protected:
  std::shared_ptr<PreferencesStore> open() { return runUntilComplete(PreferencesStore::open(folder())); }
  std::filesystem::path folder() const { return temporary.path() / "prefs"; }

  testing::TemporaryFolder temporary;
};

TEST_F(PreferencesStoreTest, ChangesAreOnDiskWhenTheyCompleteAndAFreshStoreReadsThem) {
  auto store = open();
  EXPECT_FALSE(store->contains("a"));
  runUntilComplete(store->setString("a", "uno"));
  runUntilComplete(store->setInt("b", 2));
  runUntilComplete(store->setString("empty", ""));
  runUntilComplete(store->setString("gone", "x"));
  runUntilComplete(store->remove("gone"));

  auto again = open();
  EXPECT_EQ(again->getString("a"), "uno");
  EXPECT_EQ(again->getInt("b"), 2);
  EXPECT_EQ(again->getString("empty"), "");  // stored empty text is present
  EXPECT_FALSE(again->contains("gone"));
  // A value of the other kind is not given as this one.
  EXPECT_EQ(again->getInt("a"), std::nullopt);
  EXPECT_EQ(again->getString("b"), std::nullopt);
  // The file must have mode 0600: group and others can neither read nor write it.
  EXPECT_EQ(std::filesystem::status(again->filePath()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  runUntilComplete(again->clear());
  EXPECT_FALSE(open()->contains("a"));
}

TEST_F(PreferencesStoreTest, ChangesNotAwaitedOneByOneAllLand) {
  auto store = open();
  auto first = store->setString("a", "1");
  auto second = store->setString("b", "2");
  // This remove is issued while the set of the same key may still be pending. It must take effect
  // after it, since the new store has to find no "a" at all.
  auto third = store->remove("a");
  runUntilComplete(std::move(first));
  runUntilComplete(std::move(second));
  runUntilComplete(std::move(third));
  auto again = open();
  EXPECT_FALSE(again->contains("a"));
  EXPECT_EQ(again->getString("b"), "2");
}

TEST_F(PreferencesStoreTest, ADamagedFileIsAnErrorAndIsLeftAsItIs) {
  std::filesystem::create_directories(folder());
  const auto file = folder() / PreferencesStore::kFileName;
  // The first text is cut off JSON; the second parses but is an array, not an object, so valid
  // syntax alone does not make a file acceptable.
  for (const char* content : {"{\"a\": ", "[1, 2]"}) {
    std::ofstream(file) << content;
    EXPECT_THROW(open(), std::runtime_error) << content;
    EXPECT_EQ(testing::readFile(file), content);
  }
}

TEST_F(PreferencesStoreTest, AFailedWriteIsRaisedAndChangesNothing) {
  auto store = open();
  // Awaited first, so that the file exists to be swapped for a folder and the store holds an old
  // value to keep.
  runUntilComplete(store->setString("a", "before"));
  // The file's place taken by a folder: the new file cannot replace it.
  std::filesystem::remove(store->filePath());
  std::filesystem::create_directory(store->filePath());
  EXPECT_THROW(runUntilComplete(store->setString("a", "after")), std::runtime_error);
  EXPECT_EQ(store->getString("a"), "before");
}

}  // namespace
}  // namespace tarvex
