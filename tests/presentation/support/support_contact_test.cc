// SPDX-License-Identifier: MIT
#include "presentation/support/support_contact.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/file_contents.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using testing::writeFile;

// Checks how the support channels are read from a JSON file in the data folder and turned into
// contact links. The settings are static, so each test points them at a temporary folder with
// setDataFolder and puts empty settings back at its end. readFile is also called directly, to try
// bad files without touching those shared settings.
TEST(SupportContact, ChannelsComeFromTheDataFolderAndAnEmptyOneIsAbsent) {
  testing::TemporaryFolder folder;
  writeFile(folder.path() / "support_contact.json",
            R"({"email": "ayuda@tarvex.test", "telegram": "https://t.me/tarvex", "whatsapp": ""})");
  SupportContact::setDataFolder(folder.path());
  EXPECT_EQ(SupportContact::emailAddress(), "ayuda@tarvex.test");
  EXPECT_EQ(SupportContact::emailUri(), std::optional<std::string>("mailto:ayuda@tarvex.test"));
  EXPECT_EQ(SupportContact::telegramUri(), std::optional<std::string>("https://t.me/tarvex"));
  EXPECT_EQ(SupportContact::whatsappUri(), std::nullopt);

  // Read once: a later change of the file is not seen.
  writeFile(folder.path() / "support_contact.json", R"({"email": "otra@tarvex.test"})");
  EXPECT_EQ(SupportContact::emailAddress(), "ayuda@tarvex.test");
  SupportContact::useSettings({});
}

TEST(SupportContact, AMissingOrMalformedFileGivesNoChannels) {
  testing::TemporaryFolder folder;
  // Nothing has been written to the folder yet, so this is the missing file.
  EXPECT_EQ(SupportContact::readFile(folder.path() / "support_contact.json"), SupportContactSettings{});
  // In turn: broken syntax, valid JSON that is not an object, and an object whose values are not
  // strings.
  for (const char* text : {"{not json", "[\"a\"]", R"({"email": 7, "telegram": null})"}) {
    writeFile(folder.path() / "bad.json", text);
    EXPECT_EQ(SupportContact::readFile(folder.path() / "bad.json"), SupportContactSettings{}) << text;
  }
  // The folder holds bad.json but no support_contact.json, so the shared settings meet a missing
  // file too.
  SupportContact::setDataFolder(folder.path());
  EXPECT_EQ(SupportContact::emailUri(), std::nullopt);
  SupportContact::useSettings({});
}

}  // namespace
}  // namespace tarvex
