// SPDX-License-Identifier: MIT
// The user's avatar (picture or initials) and the copyable id, in real windows.
#include "features/common/images/user_avatar.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "core/platform/user_folders.h"
#include "core/providers/provider_container.h"
#include "features/common/clipboard/app_clipboard.h"
#include "features/common/clipboard/copyable_id.h"
#include "features/common/snackbar/snackbar_card.h"
#include "features/common/theme/component_css.h"
#include "features/support/snackbar_test_clock.h"
#include "features/support/widget_harness.h"
#include "support/temporary_folder.h"
#include "support/test_pictures.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::runUntil;
using widgettest::TestWindow;

class AvatarAndIdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setDefaultLocaleName("es");
    installAppTheme(ThemeBrightness::light);
    // The users below carry bare file names; the avatar looks them up in this folder under the
    // application support path.
    fs::create_directories(folder.path() / "avatars");
  }
  void TearDown() override { clearDefaultLocaleName(); }

  // The id is built from the name, so "Luis" becomes "Luis-id". Leaving out the avatar gives a
  // user who never had a picture, which is a different case from a path whose file is gone.
  UserViewModel user(const std::string& name, std::optional<std::string> avatar = std::nullopt) {
    return UserViewModel{.id = name + "-id", .name = name, .avatarPath = std::move(avatar)};
  }
  // An empty string means that there is no initials label, so it cannot be mistaken for the "?" of
  // a user without a name.
  std::string initialsOf(UserAvatar& avatar) {
    auto* label = findAs<Gtk::Label>(avatar, "user-avatar-initials");
    return label != nullptr ? std::string(label->get_text()) : std::string();
  }

  // Declared before the container, whose override reads its path, and destroyed after it. The
  // window comes last and so goes first.
  testing::TemporaryFolder folder;
  ProviderContainer container{std::vector<Override>{
      userFoldersProvider.overrideWithValue(UserFolders{.applicationSupport = folder.path().string(), .documents = std::nullopt, .temporary = std::nullopt})}};
  TestWindow window{600, 400};
};

TEST_F(AvatarAndIdTest, TheAvatarShowsThePictureFileElseTheInitialsAtItsKitSize) {
  testing::writeTestFile(folder.path() / "avatars" / "user_ana.png", testing::testPictureBytes({.width = 64, .height = 48}));
  // Two bytes under a .png name: the file exists and can be read, but it does not decode.
  testing::writeTestFile(folder.path() / "avatars" / "user_rota.png", Bytes{'n', 'o'});
  Gtk::Box row(Gtk::ORIENTATION_HORIZONTAL, 8);
  UserAvatar* picture = UserAvatar::medium(container, user("Ana María Pérez", "user_ana.png"));
  UserAvatar* initials = UserAvatar::small(container, user("Ana María Pérez"));
  UserAvatar* deleted = UserAvatar::small(container, user("ana", "user_borrada.png"));
  // Sizes in pixels are mapped to a kit size: 44 counts as medium, like the 40 of the factory
  // above, and 64 as extra large.
  auto* broken = Gtk::make_managed<UserAvatar>(container, user("", "user_rota.png"), 44);
  auto* large = Gtk::make_managed<UserAvatar>(container, user("Luis"), 64, std::nullopt, true);
  for (Gtk::Widget* avatar : std::initializer_list<Gtk::Widget*>{picture, initials, deleted, broken, large})
    row.pack_start(*avatar, Gtk::PACK_SHRINK);
  window.show(row);

  EXPECT_TRUE(picture->showsPicture());
  EXPECT_NE(findByName(*picture, "user-avatar-picture"), nullptr);
  // The widths exist only after the row has been shown and laid out. The picture is 64 by 48, so
  // the 40 comes from the avatar's size and not from the file.
  EXPECT_EQ(picture->get_allocated_width(), 40);
  // The initials are those of the first and the last word: "Ana María Pérez" gives "AP", without
  // the M. A single word gives one letter, in upper case even for "ana".
  EXPECT_EQ(initialsOf(*initials), "AP");
  EXPECT_EQ(initials->kitSize(), AvatarKitSize::small);
  EXPECT_EQ(initialsOf(*deleted), "A") << "a file that is gone";
  EXPECT_EQ(initialsOf(*broken), "?") << "a file that is no picture";
  EXPECT_EQ(broken->kitSize(), AvatarKitSize::medium);
  EXPECT_EQ(large->kitSize(), AvatarKitSize::extraLarge);
  EXPECT_TRUE(large->get_style_context()->has_class("bordered"));
}

TEST_F(AvatarAndIdTest, CopyingAnIdPutsExactlyTheIdOnTheClipboardAndSaysSo) {
  widgettest::SnackbarTestClock snackbarClock;
  setAppClipboard(nullptr);  // the desktop's own
  CopyableId id("V-2024-0017");
  window.show(id);
  // The "#" belongs to the label only; the clipboard check at the end expects the id without it.
  EXPECT_EQ(findAs<Gtk::Label>(id, "copyable-id-text")->get_text(), "#V-2024-0017");
  auto* copy = findAs<Gtk::Button>(id, "copyable-id-copy");
  EXPECT_EQ(copy->get_tooltip_text(), "Copiar ID");
  clickCentre(*copy);
  // The shared stack is null until a snackbar is shown, so it is tested before its cards. The
  // ASSERT also makes sure that front() below has a card to return.
  ASSERT_TRUE(runUntil([] { return SnackbarStackView::sharedIfShown() != nullptr &&
                                   !SnackbarStackView::sharedIfShown()->cards().empty(); }));
  SnackbarCard* card = SnackbarStackView::sharedIfShown()->cards().front();
  EXPECT_EQ(findAs<Gtk::Label>(*card, "snackbar-message")->get_text(), "ID copiado al portapapeles");
  // The wait runs the main loop until the clipboard's owner has answered.
  EXPECT_EQ(Gtk::Clipboard::get()->wait_for_text(), "V-2024-0017");
}

}  // namespace
}  // namespace tarvex
