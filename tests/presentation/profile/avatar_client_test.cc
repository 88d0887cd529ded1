// SPDX-License-Identifier: MIT
// A cashier changes their own avatar on a client terminal: the server stores
// it without asking a reason, and the picture is kept on the terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "core/platform/file_chooser.h"
#include "data/providers/auth_provider.h"
#include "presentation/profile/avatar_files.h"
#include "presentation/profile/profile_state.h"
#include "repositories/support/remote_shop_fixture.h"

namespace tarvex::testing {
namespace {

namespace fs = std::filesystem;

// Answers every open request with one file.
class OneFileChooser : public FileChooser {
 public:
  explicit OneFileChooser(fs::path file) : file_(std::move(file)) {}
  Task<std::optional<fs::path>> openFile(OpenFileRequest) override { return readyTask(std::optional(file_)); }
  Task<std::optional<fs::path>> saveFile(SaveFileRequest) override { return readyTask(std::optional<fs::path>()); }

 private:
  fs::path file_;
};

// The order in SetUp matters: the shop runs and the cashier's row exists before the terminal signs
// in with that name and password.
class AvatarClientTest : public RemoteShopFixture {
 protected:
  void SetUp() override {
    startShop();
    addUser("u-caja", "caja", "secret", UserRole::cashier);
    // The one permission row inserted here is for the pos module, so saving the avatar has to
    // succeed without one for managing users.
    exec("INSERT INTO permissions (id, user_id, module) VALUES ('m1', 'u-caja', 'pos')");
    terminal = std::make_unique<SyncClientTerminal>(folder.path() / "client");
    terminal->signInAndLoad(chosen(), "caja", "secret");
    terminal->container->read(syncModeProvider.notifier())->setClientMode();
    // The signed-in user is set by hand with the same id as the row and no avatarPath, so the path
    // read from authProvider later must come from the save.
    terminal->container->read(authProvider.notifier())
        ->setSignedInUser(UserViewModel{.id = "u-caja", .name = "caja", .role = UserRole::cashier});
  }
};

TEST_F(AvatarClientTest, ACashierChangesTheirOwnAvatarWithoutAReason) {
  const fs::path picked = folder.path() / "picked" / "Foto.png";
  fs::create_directories(picked.parent_path());
  // The stream is a temporary: it is flushed and closed at the end of this statement, before the
  // picture is read.
  std::ofstream(picked, std::ios::binary) << "png bytes";

  ASSERT_TRUE(runUntilComplete(
      pickAndSaveAvatar(*terminal->container, std::make_shared<OneFileChooser>(picked), "u-caja")));

  // The name is built from the user id and the picked file's extension, here user_u-caja.png; the
  // name Foto is dropped.
  const std::string fileName = avatarFileNameFor("u-caja", picked);
  EXPECT_EQ(text("SELECT avatar_path FROM users WHERE id = 'u-caja'"), fileName);
  EXPECT_EQ(terminal->container->read(authProvider)->avatarPath.value_or(""), fileName);
  const std::optional<fs::path> avatars = avatarsFolder(terminal->container->read(userFoldersProvider));
  // Stops the test when there is no folder, since the next line dereferences the optional.
  ASSERT_TRUE(avatars.has_value());
  EXPECT_TRUE(fs::exists(*avatars / fileName));
}

}  // namespace
}  // namespace tarvex::testing
