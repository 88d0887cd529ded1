// SPDX-License-Identifier: MIT
// Choosing an avatar over a real database file and a real avatars folder:
// which files stay, which go, and what the user row and the sign-in hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "core/platform/file_chooser.h"
#include "data/daos/audit_logs_dao.h"
#include "data/daos/users_dao.h"
#include "presentation/auth/auth.h"
#include "presentation/profile/avatar_files.h"
#include "presentation/profile/profile_state.h"
#include "support/file_contents.h"
#include "support/main_loop_runner.h"
#include "presentation/users/users_presentation_fixture.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using testing::runUntilComplete;

// Answers the next open request with the given file, or a cancel.
class ScriptedFileChooser : public FileChooser {
 public:
  // Stays set after a request, so a second open gets the same answer until a test changes it.
  // Empty by default, which reads as a cancel.
  std::optional<fs::path> next;
  Task<std::optional<fs::path>> openFile(OpenFileRequest) override { return readyTask(next); }
  Task<std::optional<fs::path>> saveFile(SaveFileRequest) override { return readyTask(std::optional<fs::path>()); }
};

// Works on user u1 throughout. The members are built before the constructor body runs, so the body
// can already add users and create the avatars folder.
class AvatarUpdateTest : public ::testing::Test {
 protected:
  AvatarUpdateTest() {
    f.addUser("u1", UserRole::cashier, "Ana");
    // The id u10 begins with u1, so a cleanup that matched files by the bare prefix user_u1 would
    // also hit this user's picture.
    f.addUser("u10", UserRole::cashier, "Otro");
    f.signIn("u1", UserRole::cashier);
    // directory_iterator throws on a missing folder, so the folder has to exist before avatarFiles
    // lists it.
    fs::create_directories(avatars);
  }
  // Returns the path it wrote, so a call can be passed straight on as the chosen file.
  fs::path write(const fs::path& path, const std::string& bytes) {
    testing::writeFile(path, bytes);
    return path;
  }
  std::string read(const fs::path& path) { return testing::readFile(path); }
  // Lists names of files, folders and links alike. A set is used because directory_iterator gives
  // entries in no fixed order.
  std::set<std::string> avatarFiles() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(avatars)) names.insert(entry.path().filename().string());
    return names;
  }
  // Sets the chooser's answer, then runs the whole pick and save for u1 to its end. False means
  // that nothing was chosen; a failed store comes out as an exception instead.
  bool choose(std::optional<fs::path> file) {
    chooser->next = std::move(file);
    return runUntilComplete(pickAndSaveAvatar(*f.container, chooser, "u1"));
  }

  testing::UsersPresentationFixture f;
  // Built from f, so it must stay declared after it: members are initialised in declaration order.
  fs::path avatars = f.folder.path() / "support" / "avatars";
  std::shared_ptr<ScriptedFileChooser> chooser = std::make_shared<ScriptedFileChooser>();
};

// Fills the folder with near misses of the name user_u1.<extension> and checks that just the old
// png goes: another user's file, a name without extension, an unrelated file, a directory and a
// link all stay.
TEST_F(AvatarUpdateTest, ANewPictureReplacesTheUsersOthersAndNothingElse) {
  write(avatars / "user_u1.png", "old png");
  write(avatars / "user_u10.jpg", "another user whose id starts alike");
  write(avatars / "user_u1", "no extension: not this rule's");
  write(avatars / "notes.txt", "not a picture of anyone");
  fs::create_directories(avatars / "user_u1.dir");
  const fs::path outside = write(f.folder.path() / "user_u1.gif", "outside the folder");
  // The link's name fits the user's pattern but it is not a regular file of the folder. Both the
  // link and the file it points to must survive.
  fs::create_symlink(outside, avatars / "user_u1.link");
  const fs::path chosen = write(f.folder.path() / "picked" / "Holiday.JPG", "new jpeg");

  EXPECT_TRUE(choose(chosen));

  // user_u1.png is gone and user_u1.JPG is new. The capitals of the chosen extension are kept,
  // while the name Holiday is not.
  EXPECT_EQ(avatarFiles(), (std::set<std::string>{"user_u1.JPG", "user_u10.jpg", "user_u1", "notes.txt", "user_u1.dir",
                                                  "user_u1.link"}));
  EXPECT_EQ(read(avatars / "user_u1.JPG"), "new jpeg");
  EXPECT_EQ(read(outside), "outside the folder");
  EXPECT_EQ(read(chosen), "new jpeg") << "the chosen file is copied, not moved";
  EXPECT_EQ(f.user("u1")->avatarPath, "user_u1.JPG");
  // The sign-in state holds its own view of the user, so it has to follow the row or screens would
  // go on showing the old picture.
  EXPECT_EQ(f.container->read(signInProvider).user->avatarPath, "user_u1.JPG");
  const auto entries = runUntilComplete(f.database->auditLogsDao().getLogsByUser("u1", 10));
  // The limit of 10 leaves room for a second entry to show up, so a change logged twice would fail
  // here.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].entityType, "user_avatar");
  EXPECT_EQ(entries[0].details, "Avatar actualizado");
}

TEST_F(AvatarUpdateTest, ChoosingTheCurrentPictureAgainKeepsIt) {
  // Stores a.png as user_u1.png. The next choice is that stored file itself, so source and target
  // are one path: clearing the old picture before copying would destroy the only source.
  EXPECT_TRUE(choose(write(f.folder.path() / "a.png", "picture")));
  EXPECT_TRUE(choose(avatars / "user_u1.png"));
  EXPECT_EQ(avatarFiles(), std::set<std::string>{"user_u1.png"});
  EXPECT_EQ(read(avatars / "user_u1.png"), "picture");
  // The row holds a bare file name; avatarFileOf joins it to the avatars folder.
  EXPECT_EQ(avatarFileOf(f.container->read(userFoldersProvider), f.user("u1")->avatarPath), avatars / "user_u1.png");
}

TEST_F(AvatarUpdateTest, ACancelledChoiceOrAFailedStoreKeepsThePreviousPicture) {
  write(avatars / "user_u1.png", "old");
  // Writes the row through the DAO so that it agrees with the file put there by hand, without
  // going through the code under test.
  runUntilComplete(f.database->usersDao().updateAvatarPath("u1", "user_u1.png"));

  EXPECT_FALSE(choose(std::nullopt));
  EXPECT_EQ(avatarFiles(), std::set<std::string>{"user_u1.png"});

  // The database refuses the new name: the old file stays, the new copy is
  // not left behind and the row still names the old one.
  runUntilComplete(f.database->customStatement(
      "CREATE TRIGGER refuse_avatars BEFORE UPDATE OF avatar_path ON users BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  // The other extension matters: the copy would be called user_u1.webp, so a leftover would appear
  // beside the png in the listing below.
  chooser->next = write(f.folder.path() / "b.webp", "new");
  // A refused update reaches the caller as an exception, whereas a cancel just returns false.
  EXPECT_ANY_THROW(runUntilComplete(pickAndSaveAvatar(*f.container, chooser, "u1")));
  EXPECT_EQ(avatarFiles(), std::set<std::string>{"user_u1.png"});
  EXPECT_EQ(f.user("u1")->avatarPath, "user_u1.png");
}

// The extension runs from the last dot of the last path component, with its case kept. Dots in a
// folder name do not count, and a name that merely starts with a dot has no extension.
TEST(AvatarNamesTest, TheExtensionOfTheChosenNameAndTheStoredName) {
  EXPECT_EQ(avatarExtension("/home/a/Foto.Final.JPG"), ".JPG");
  EXPECT_EQ(avatarExtension("/home/a.b/foto"), "");
  EXPECT_EQ(avatarExtension("/home/a/.hidden"), "");
  EXPECT_EQ(avatarFileNameFor("42", "/tmp/pic.png"), "user_42.png");
  // The id becomes part of a file name, so one with path parts such as ../x is refused, as is an
  // empty one.
  EXPECT_THROW(avatarFileNameFor("../x", "/tmp/pic.png"), std::invalid_argument);
  EXPECT_THROW(avatarFileNameFor("", "/tmp/pic.png"), std::invalid_argument);
}

// Both limits belong to the wider layout: 600 is no longer compact and 1024 already has two
// columns, while 599 and 1023 still fall below.
TEST(ProfileLayoutTest, SectionsByWidth) {
  EXPECT_EQ(profileLayoutFor(599), (ProfileLayout{.compact = true, .outerMargin = 8, .sectionGap = 12, .twoColumns = false}));
  EXPECT_EQ(profileLayoutFor(600), (ProfileLayout{.compact = false, .outerMargin = 16, .sectionGap = 16, .twoColumns = false}));
  EXPECT_EQ(profileLayoutFor(1023).twoColumns, false);
  EXPECT_EQ(profileLayoutFor(1024).twoColumns, true);
}

}  // namespace
}  // namespace tarvex
