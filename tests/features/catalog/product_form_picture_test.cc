// SPDX-License-Identifier: MIT
// The product form at 1024 x 768 in Spanish, as a café owner fills it: the
// picture's file dialog, a window of its own that takes the keyboard while it
// is open, leaves the form where it was scrolled to; the recipe's search
// field keeps its label inside its card.
#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/scrolledwindow.h>

#include "core/async/completion.h"
#include "core/platform/file_chooser.h"
#include "core/platform/user_folders.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "features/common/platform/native_file_chooser.h"
#include "features/common/theme/component_css.h"
#include "features/products/products_view.h"
#include "features/support/frame_wait.h"
#include "features/support/widget_harness.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"
#include "support/temporary_folder.h"
#include "support/test_pictures.h"
#include "support/steady_database.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::runUntil;

// A chooser like the system's: a window of its own over the application's,
// which takes the focus while it is open.
class WindowedChooser : public FileChooser {
 public:
  // The paths handed back by openFiles, set by the test before the form asks for a picture.
  std::vector<fs::path> next;
  // Records whether the dialog really got the keyboard. Without that the scroll check would prove
  // nothing, as the form would never have lost its focus.
  bool focusTaken = false;
  // Choosing a single file or saving answers at once with no path; only the choice of several
  // files opens a window.
  Task<std::optional<fs::path>> openFile(OpenFileRequest) override { return readyTask(std::optional<fs::path>()); }
  Task<std::vector<fs::path>> openFiles(OpenFileRequest) override {
    auto dialog = std::make_shared<Gtk::Window>();
    dialog->set_default_size(300, 200);
    dialog->set_modal(true);
    dialog->show_all();
    dialog->present();
    // Runs the main loop from inside the coroutine, since focus arrives as an event. The wait can
    // give up, so the state is read again afterwards instead of being assumed.
    widgettest::runUntil([&] { return dialog->has_toplevel_focus(); });
    focusTaken = dialog->has_toplevel_focus();
    // Hidden before the paths are returned, so the form receives its picture after the dialog has
    // left the screen.
    dialog->hide();
    co_return next;
  }
  Task<std::optional<fs::path>> saveFile(SaveFileRequest) override { return readyTask(std::optional<fs::path>()); }
};

TEST(ProductFormPicture, TheFileDialogLeavesTheFormWhereItWasScrolledTo) {
  setDefaultLocaleName("es");
  installAppTheme(ThemeBrightness::light);
  testing::TemporaryFolder folder;
  auto database =
      std::make_shared<AppDatabase>(testing::steadyDatabaseOptions((folder.path() / "shop.sqlite").string()));
  auto chooser = std::make_shared<WindowedChooser>();
  // A real 64 by 48 picture is written to disk, so the form has an actual file to load from the
  // path it gets.
  chooser->next = {testing::writeTestFile(folder.path() / "picture.png", testing::testPictureBytes({.width = 64, .height = 48}))};
  // The database, the application's support folder and the chooser are all replaced, so the form
  // works inside the temporary folder and opens no system dialog.
  auto container = std::make_unique<ProviderContainer>(std::vector<Override>{
      databaseProvider.overrideWithValue(database),
      userFoldersProvider.overrideWithValue(UserFolders{.applicationSupport = (folder.path() / "support").string()}),
      fileChooserProvider.overrideWithValue(std::shared_ptr<FileChooser>(chooser))});
  {
    // The block makes the view and then the window go away before the container they draw on is
    // released below.
    widgettest::TestWindow window(1024, 768);
    ProductsView view(*container, "ProductsRoute", std::make_shared<testing::ManualClock>());
    window.show(view);
    widgettest::waitForLayout(window.window());
    clickCentre(*findByName(view, "products_create"));
    ASSERT_TRUE(runUntil([&] { return findByName(window.window(), "product-form") != nullptr; }));
    // The recipe's search field is awaited separately from the form, because the checks below
    // dereference it.
    ASSERT_TRUE(runUntil([&] { return findByName(window.window(), "product-recipe-search") != nullptr; }));
    widgettest::waitForLayout(window.window());
    // The recipe's search field: its label inside the card, clear of its border.
    Gtk::Widget* search = findByName(window.window(), "product-recipe-search");
    Gtk::Widget* card = search->get_parent();
    while (card != nullptr && !card->get_style_context()->has_class("tarvex-card")) card = card->get_parent();
    ASSERT_NE(card, nullptr);
    Gtk::Widget* label = findByName(*card, "product-recipe-search-label");
    ASSERT_NE(label, nullptr);
    // Both positions are taken in window coordinates, since the label and the card have different
    // parents. Eight pixels is the least distance from the card's top and left edges.
    EXPECT_GE(widgettest::allocationInWindow(*label).get_y(), widgettest::allocationInWindow(*card).get_y() + 8);
    EXPECT_GE(widgettest::allocationInWindow(*label).get_x(), widgettest::allocationInWindow(*card).get_x() + 8);

    auto* body = findAs<Gtk::ScrolledWindow>(window.window(), "dialog-body");
    auto scroll = body->get_vadjustment();
    // More than 200 pixels of travel leave the position set next, 100 short of the end, over 100
    // from the top as well. With a height of 1300 and a page of 600 it is 600 out of 700, so a
    // jump to either end would change the value.
    ASSERT_GT(scroll->get_upper(), scroll->get_page_size() + 200) << "the form is taller than the window";
    scroll->set_value(scroll->get_upper() - scroll->get_page_size() - 100);
    widgettest::waitForLayout(window.window());
    // Read back after layout instead of reusing the computed number, so the comparison is with the
    // position the form really settled at.
    const double scrolledTo = scroll->get_value();
    clickCentre(widgettest::waitUntilShown(window.window(), "image-picker-empty"));
    ASSERT_TRUE(runUntil([&] { return findByName(window.window(), "image-tile-picture") != nullptr; }));
    // A jump in the scrolling could come with a later layout, so some frames pass before the
    // position is compared.
    widgettest::waitForLayout(window.window(), 3);
    EXPECT_TRUE(chooser->focusTaken) << "the chooser's window had the keyboard";
    EXPECT_DOUBLE_EQ(scroll->get_value(), scrolledTo);
    Gtk::Widget* focus = window.window().get_focus();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->get_name(), "image-picker-add") << "the keyboard stays where the picture went";
    widgettest::saveScreenshot(window.window(), "product_form_after_picture_1024_es.png");
  }
  // The container goes first, then the database closes while the main loop can still run, and both
  // happen before the folder is destroyed at the end of the test.
  container.reset();
  testing::runUntilComplete(database->close());
  clearDefaultLocaleName();
}

}  // namespace
}  // namespace tarvex
