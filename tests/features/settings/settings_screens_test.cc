// SPDX-License-Identifier: MIT
// The settings section and its general tab in real windows over a real
// database file, driven by typing, focus changes and clicks.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include <filesystem>

#include "core/l10n/app_localizations.h"
#include "core/platform/file_chooser.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "features/common/theme/component_css.h"
#include "features/settings/general_settings_page.h"
#include "features/settings/settings_page.h"
#include "features/shell/navigation/route_pages.h"
#include "features/support/frame_wait.h"
#include "features/support/snackbar_test_clock.h"
#include "features/support/widget_harness.h"
#include "repositories/settings/app_setting_repository.h"
#include "repositories/settings/app_setting_repository_provider.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"
#include "support/test_pictures.h"
#include "support/steady_database.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::pressKey;
using widgettest::runUntil;
using widgettest::TestWindow;
using widgettest::typeText;

// Answers in place of a real file dialog. A test sets `next` before it clicks the pick button; the
// value is not used up, so the same file is handed back until another is set, and an empty `next`
// means that nothing was chosen. Saving has no path to give.
class ScriptedChooser : public FileChooser {
 public:
  std::optional<fs::path> next;
  Task<std::optional<fs::path>> openFile(OpenFileRequest) override { return readyTask(next); }
  Task<std::optional<fs::path>> saveFile(SaveFileRequest) override { return readyTask(std::optional<fs::path>()); }
};

// The fields save when they lose the keyboard focus, which GTK only reports
// inside a window that has it; without a window manager the display may have
// given it elsewhere, so the window is told it has it.
void takeKeyboardFocus(Gtk::Window& window) {
  window.present();
  widgettest::pump();
  // A window that already has the focus needs no made-up event.
  if (window.has_toplevel_focus()) return;
  GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
  event->focus_change.type = GDK_FOCUS_CHANGE;
  event->focus_change.in = TRUE;
  // gdk_event_free drops one reference on the event's window, so the event has to own one. Without
  // this ref the GdkWindow would lose a reference that still belongs to the GTK window.
  event->focus_change.window = static_cast<GdkWindow*>(g_object_ref(window.get_window()->gobj()));
  // The event goes straight to the window widget instead of through the display's queue, so the
  // focus state is changed by the time this returns.
  gtk_widget_send_focus_change(GTK_WIDGET(window.gobj()), event);
  gdk_event_free(event);
}

// Each test writes and reads settings through the repository, while the page under test works on
// the same container and database. A check therefore tells what reached the table and not only
// what the page shows. Windows and pages are locals of the test body, which ends before TearDown,
// so they are gone before the container they were built with.
class SettingsScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests compare English labels and messages, so the language must not depend on the
    // machine they run on.
    setDefaultLocaleName("en");
    installAppTheme(ThemeBrightness::light);
    // The overrides are in place from the start, so whoever asks this container for the database
    // or the file chooser gets the fixture's own.
    container = std::make_unique<ProviderContainer>(
        std::vector<Override>{databaseProvider.overrideWithValue(database),
                              fileChooserProvider.overrideWithValue(std::shared_ptr<FileChooser>(chooser))});
  }
  // The container goes first because what it made may still use the database. Closing is waited
  // for on the main loop, so the file is closed before the members, and with them the folder, are
  // destroyed.
  void TearDown() override {
    container.reset();
    testing::runUntilComplete(database->close());
    clearDefaultLocaleName();
  }

  std::shared_ptr<AppSettingRepository> settings() { return container->read(appSettingRepositoryProvider); }
  // Runs the main loop until the repository answers. The result is nullopt when the key has no
  // value, which tests tell apart from an empty text.
  std::optional<std::string> stored(const std::string& key) {
    return testing::runUntilComplete(settings()->get(key));
  }
  // Saving goes on after the key press or click that started it, so the value is read again until
  // it matches. Passing nullopt waits for the key to be gone.
  bool storedBecomes(const std::string& key, const std::optional<std::string>& value) {
    return runUntil([&] { return stored(key) == value; });
  }
  // Looks through the whole stack and not just the newest item, and the text must match exactly.
  // An older message still in the stack counts too, so steps that follow each other should wait
  // for different texts.
  bool snackbarSays(const std::string& message) {
    return runUntil([&] {
      for (const auto& item : SnackbarStack::shared().items())
        if (item->snackbar.message == message) return true;
      return false;
    });
  }
  Gtk::Entry& field(Gtk::Widget& root, const std::string& key) {
    // The key of the setting is also the end of the widget's name: "businessName" is looked up as
    // "general-settings-businessName".
    auto* entry = findAs<Gtk::Entry>(root, "general-settings-" + key);
    EXPECT_NE(entry, nullptr) << key;
    return *entry;
  }
  // Clicks into the field and leaves it by Tab after typing.
  void typeAndLeave(TestWindow& window, Gtk::Entry& entry, const std::string& text, bool clearFirst = true) {
    takeKeyboardFocus(window.window());
    clickCentre(entry);
    // Keys are sent to the window, which passes them to its focused widget. Typing before the
    // entry has the focus would put the text somewhere else.
    ASSERT_TRUE(runUntil([&] { return entry.has_focus(); }));
    if (clearFirst) {
      // Selecting everything and deleting it makes the new text replace the old one instead of
      // being added to it.
      pressKey(window.window(), GDK_KEY_a, Gdk::CONTROL_MASK);
      pressKey(window.window(), GDK_KEY_BackSpace);
    }
    typeText(window.window(), text);
    // Tab moves the focus on, and that loss of focus is what makes the field save.
    pressKey(window.window(), GDK_KEY_Tab);
    ASSERT_TRUE(runUntil([&] { return !entry.has_focus(); }));
  }

  // Declared before the database because its path is used to build it. Members are destroyed in
  // reverse order, so the folder also outlives the database.
  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      testing::steadyDatabaseOptions((folder.path() / "settings.sqlite").string()));
  // Kept under its own type so that tests can set `next`; the container gets the same object as a
  // plain FileChooser.
  std::shared_ptr<ScriptedChooser> chooser = std::make_shared<ScriptedChooser>();
  std::unique_ptr<ProviderContainer> container;
  widgettest::SnackbarTestClock snackbars;
};

TEST_F(SettingsScreensTest, BusinessTextsSaveOnLeavingAndOnEnterAndABlankNameIsRefused) {
  // Stored before the page is built, so the page has to load it rather than be told of a change.
  testing::runUntilComplete(settings()->set("businessName", "Café Luna"));
  TestWindow window(1280, 900);
  GeneralSettingsPage page(*container);
  window.show(page);
  widgettest::waitUntilShown(page, "general-settings-content");
  Gtk::Entry& name = field(page, "businessName");
  // The content can be shown before the stored values have arrived, so the text is waited for.
  ASSERT_TRUE(runUntil([&] { return name.get_text() == "Café Luna"; }));
  // Nothing is stored under this key yet; the field shows its default.
  EXPECT_EQ(field(page, "discrepancyTolerance").get_text(), "0.00");

  typeAndLeave(window, field(page, "businessAddress"), "Calle 5");
  EXPECT_TRUE(storedBecomes("businessAddress", "Calle 5"));

  // Enter stores without leaving the field; the focus stays where it was.
  Gtk::Entry& phone = field(page, "businessPhone");
  takeKeyboardFocus(window.window());
  clickCentre(phone);
  typeText(window.window(), "555");
  pressKey(window.window(), GDK_KEY_Return);
  EXPECT_TRUE(storedBecomes("businessPhone", "555"));
  EXPECT_TRUE(phone.has_focus());
  EXPECT_EQ(phone.get_text(), "555");

  // Three spaces are not an empty text, yet they count as a blank name.
  typeAndLeave(window, name, "   ");
  EXPECT_TRUE(snackbarSays("Business name is required"));
  // Read only after the message has appeared, when the page has already dealt with the text, so an
  // unchanged value means a refusal and not a save still to come.
  EXPECT_EQ(stored("businessName"), "Café Luna");
  EXPECT_EQ(name.get_text(), "   ") << "the field keeps what was typed";

  // Another terminal's change shows in a field nobody is typing in.
  testing::runUntilComplete(settings()->set("businessTaxId", "J-123"));
  EXPECT_TRUE(runUntil([&] { return field(page, "businessTaxId").get_text() == "J-123"; }));
}

TEST_F(SettingsScreensTest, AmountsKeepTheTypedSeparatorAndRefuseASecondOneOrASign) {
  TestWindow window(1280, 900);
  GeneralSettingsPage page(*container);
  window.show(page);
  widgettest::waitUntilShown(page, "general-settings-content");
  Gtk::Entry& fund = field(page, "fixedFund");
  takeKeyboardFocus(window.window());
  clickCentre(fund);
  // The first comma is taken as the separator. After the 5, the second comma, the dot and the
  // minus are dropped and the 0 is kept, which leaves "12,50".
  typeText(window.window(), "12,5,.-0");
  EXPECT_EQ(fund.get_text(), "12,50");
  pressKey(window.window(), GDK_KEY_Return);
  // The comma is stored as typed and not turned into a dot.
  EXPECT_TRUE(storedBecomes("fixedFund", "12,50"));

  // The untouched tolerance stores what it shows once it loses the focus.
  Gtk::Entry& tolerance = field(page, "discrepancyTolerance");
  // Checked before the field is touched, so the value found below can only come from leaving it.
  EXPECT_EQ(stored("discrepancyTolerance"), std::nullopt);
  takeKeyboardFocus(window.window());
  clickCentre(tolerance);
  ASSERT_TRUE(runUntil([&] { return tolerance.has_focus(); }));
  pressKey(window.window(), GDK_KEY_Tab);
  EXPECT_TRUE(storedBecomes("discrepancyTolerance", "0.00"));
  typeAndLeave(window, tolerance, "1.25");
  EXPECT_TRUE(storedBecomes("discrepancyTolerance", "1.25"));
}

TEST_F(SettingsScreensTest, AppearanceChoicesStoreTheMembersName) {
  // Differs from the member's name "dark" only in its capital, which is enough for it not to be
  // recognised; the box then shows "System".
  testing::runUntilComplete(settings()->set("themeMode", "Dark"));
  TestWindow window(1280, 900);
  GeneralSettingsPage page(*container);
  window.show(page);
  widgettest::waitUntilShown(page, "general-settings-content");
  auto* theme = findAs<Gtk::ComboBoxText>(page, "general-settings-themeMode");
  auto* language = findAs<Gtk::ComboBoxText>(page, "general-settings-locale");
  ASSERT_NE(theme, nullptr);
  ASSERT_NE(language, nullptr);
  EXPECT_EQ(std::string(theme->get_active_text()), "System") << "case counts";
  // Chosen by position, counted from 0, so a new order of the entries changes what this line and
  // the language choice below pick.
  theme->set_active(2);
  EXPECT_TRUE(storedBecomes("themeMode", "dark"));
  language->set_active(7);
  EXPECT_TRUE(storedBecomes("locale", "ja"));
  EXPECT_TRUE(runUntil([&] { return std::string(language->get_active_text()) == "日本語"; }));

  clickCentre(*findByName(page, "general-settings-locale-info"));
  // Searched from the window and not from the page, since the dialog is not expected among the
  // page's own widgets. Its text is still English although "ja" has just been stored.
  Gtk::Widget& understood = widgettest::waitUntilShown(window.window(), "settings-info-understood");
  EXPECT_GE(widgettest::countVisibleLabels(window.window(),
                                           "Application interface language. \"System\" follows the device configuration."),
            1);
  // The click goes to the middle of the button, so the dialog must have its final layout first.
  widgettest::waitForLayout(window.window());
  clickCentre(understood);
  // Closing has to take the button out of the window, not merely hide it.
  EXPECT_TRUE(runUntil([&] { return findByName(window.window(), "settings-info-understood") == nullptr; }));
}

TEST_F(SettingsScreensTest, TheLogoIsUploadedShownAndRemoved) {
  TestWindow window(1280, 900);
  GeneralSettingsPage page(*container);
  window.show(page);
  widgettest::waitUntilShown(page, "general-settings-content");
  EXPECT_NE(findByName(page, "general-settings-logo-none"), nullptr);
  EXPECT_EQ(widgettest::labelTextOf(page, "general-settings-logo-note"), "No image. Appears on printed tickets.");

  // The path is set before the click, as the chooser answers with whatever `next` holds when it is
  // asked.
  chooser->next = testing::writeTestFile(folder.path() / "logo.jpg", testing::testPictureBytes({1200, 600}, "jpeg"));
  clickCentre(*findByName(page, "general-settings-logo-pick"));
  EXPECT_TRUE(snackbarSays("Business logo updated"));
  ASSERT_TRUE(runUntil([&] { return findByName(page, "general-settings-logo-image") != nullptr; }));
  EXPECT_EQ(widgettest::labelTextOf(page, "general-settings-logo-note"), "Printed on tickets");
  // A JPEG was picked, so the picture is converted on its way into the settings.
  EXPECT_TRUE(stored("businessLogo")->starts_with("iVBORw0KGgo")) << "stored as PNG";

  chooser->next = testing::writeTestFile(folder.path() / "noise.png", testing::testPictureBytes({900, 900, true, true}));
  clickCentre(*findByName(page, "general-settings-logo-pick"));
  EXPECT_TRUE(snackbarSays("The image exceeds the maximum size of 500 KB"));

  // Two letters under a .png name: the content decides whether a file is a picture, not its
  // ending.
  chooser->next = testing::writeTestFile(folder.path() / "notes.png", {'n', 'o'});
  ASSERT_TRUE(runUntil([&] { return findByName(page, "general-settings-logo-pick") != nullptr; }));
  clickCentre(*findByName(page, "general-settings-logo-pick"));
  EXPECT_TRUE(snackbarSays("Could not load the image"));
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), "settings_general.png");

  // The two refused files have left the first logo in place, so it can still be removed.
  ASSERT_TRUE(runUntil([&] { return findByName(page, "general-settings-logo-remove") != nullptr; }));
  clickCentre(*findByName(page, "general-settings-logo-remove"));
  EXPECT_TRUE(snackbarSays("Business logo removed"));
  // Removing clears the value itself; an empty text would not match nullopt.
  EXPECT_TRUE(storedBecomes("businessLogo", std::nullopt));
  EXPECT_TRUE(runUntil([&] { return findByName(page, "general-settings-logo-none") != nullptr; }));
}

TEST_F(SettingsScreensTest, CardsStandInTwoColumnsOnWideWindowsAndTheDatabaseSlotIsThere) {
  TestWindow window(1280, 900);
  GeneralSettingsPage page(*container);
  window.show(page);
  widgettest::waitUntilShown(page, "general-settings-content");
  // The number of columns follows from the width the page is given, which is known only after a
  // layout, so it is waited for.
  ASSERT_TRUE(runUntil([&] { return page.columnCount() == 2; }));
  auto* left = findByName(page, "general-settings-column-0");
  auto* right = findByName(page, "general-settings-column-1");
  ASSERT_NE(right, nullptr);
  // Cards are dealt out in turn: 0 and 2 go to the left column, 1 to the right.
  EXPECT_NE(findByName(*left, "general-settings-card-0"), nullptr);
  EXPECT_NE(findByName(*left, "general-settings-card-2"), nullptr);
  EXPECT_NE(findByName(*left, "printer_field_ticket"), nullptr);
  EXPECT_NE(findByName(*left, "printer_field_document"), nullptr);
  EXPECT_NE(findByName(*right, "general-settings-card-1"), nullptr);
  EXPECT_NE(findByName(*right, "backup-export-tile"), nullptr);
  EXPECT_NE(findByName(*right, "backup-import-tile"), nullptr);
  installAppTheme(ThemeBrightness::dark);
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), "settings_general_dark.png");
  installAppTheme(ThemeBrightness::light);

  window.resize(900, 900);
  // At 900 pixels the same page, not a new one, goes down to one column.
  ASSERT_TRUE(runUntil([&] { return page.columnCount() == 1; }));
  auto* only = findByName(page, "general-settings-column-0");
  // Cards 0 to 3 must all have moved into the first column; none may be lost with the second.
  for (int card = 0; card < 4; ++card)
    EXPECT_NE(findByName(*only, "general-settings-card-" + std::to_string(card)), nullptr) << card;
}

TEST_F(SettingsScreensTest, TheSectionShowsItsSevenTabsGeneralFirst) {
  TestWindow window(1280, 900);
  ProviderContainer* owner = container.get();
  // The hub gets its pages by calling this function with a route's name. The container is captured
  // as a plain pointer, so it has to outlive the hub.
  SettingsPage hub(*container, [owner](const std::string& route) { return tabPage(*owner, route); });
  window.show(hub);
  widgettest::waitForLayout(window.window());
  // The order matters: the position of a label is the number in its destination's name, so "Legal"
  // belongs to "subnav-destination-6".
  const std::vector<std::string> labels{"General", "Ticket", "Server", "Data", "Manual", "Support", "Legal"};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    auto* destination = findByName(window.window(), "subnav-destination-" + std::to_string(i));
    ASSERT_NE(destination, nullptr) << i;
    EXPECT_GE(widgettest::countVisibleLabels(*destination, labels[i]), 1) << labels[i];
  }
  // Numbers start at 0, so 7 would be an eighth tab.
  EXPECT_EQ(findByName(window.window(), "subnav-destination-7"), nullptr);
  auto* stack = findAs<Gtk::Stack>(window.window(), "settings-pages");
  // The stack names its children by route, not by the label on the tab.
  EXPECT_EQ(std::string(stack->get_visible_child_name()), "GeneralSettingsRoute");
  widgettest::waitUntilShown(window.window(), "general-settings-content");

  const std::vector<std::pair<int, std::string>> shots{{1, "ticket"}, {2, "server"}, {3, "data"}};
  for (const auto& [index, tab] : shots) {
    clickCentre(*findByName(window.window(), "subnav-destination-" + std::to_string(index)));
    // Waiting for the index keeps the screenshot from showing the tab before.
    ASSERT_TRUE(runUntil([&] { return hub.activeIndex() == index; })) << tab;
    widgettest::waitForLayout(window.window());
    widgettest::saveScreenshot(window.window(), "settings_" + tab + ".png");
  }
  clickCentre(*findByName(window.window(), "subnav-destination-6"));
  ASSERT_TRUE(runUntil([&] { return hub.activeIndex() == 6; }));
  EXPECT_NE(findByName(window.window(), "legal-view"), nullptr);
  clickCentre(*findByName(window.window(), "subnav-destination-0"));
  ASSERT_TRUE(runUntil([&] { return hub.activeIndex() == 0; }));
  EXPECT_EQ(std::string(stack->get_visible_child_name()), "GeneralSettingsRoute");
}

}  // namespace
}  // namespace tarvex
