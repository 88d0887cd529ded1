// SPDX-License-Identifier: MIT
// The manual, the legal pages and the support page in the real shell over a
// real database: the manual from the user menu for an administrator (the
// settings tab, no bar) and for a cashier (a page of its own with the way
// back), wide and narrow, a search and a section; the legal and support
// tabs. Screenshots in Spanish, English and German.
#include <gtest/gtest.h>

#include "features/common/icons/brand_picture.h"
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "core/l10n/app_localizations.h"
#include "core/platform/link_launcher.h"
#include "data/daos/users_dao.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "features/common/icons/brand_picture.h"
#include "features/common/theme/component_css.h"
#include "features/help/contact_view.h"
#include "features/help/legal_views.h"
#include "features/help/user_manual_view.h"
#include "features/shell/navigation/stack_navigator.h"
#include "features/support/frame_wait.h"
#include "features/support/server_device.h"
#include "features/support/widget_harness.h"
#include "presentation/auth/auth.h"
#include "presentation/support/support_contact.h"
#include "repositories/settings/app_setting_repository_provider.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"
#include "support/steady_database.h"

namespace tarvex {
namespace {

using widgettest::findAs;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::runUntil;
using Names = std::vector<std::string>;
using namespace std::chrono_literals;

class HelpRecordingLauncher final : public LinkLauncher {
 public:
  Task<bool> launch(std::string uri) override {
    uris.push_back(uri);
    return readyTask(true);
  }
  std::vector<std::string> uris;
};

const std::vector<TarvexModules> kHelpAllModules{TarvexModules::dashboard, TarvexModules::pos,
                                                 TarvexModules::inventory, TarvexModules::reports,
                                                 TarvexModules::management, TarvexModules::settings,
                                                 TarvexModules::comandas};

class HelpScreensTest : public ::testing::Test {
 protected:
  void prepare(const std::string& language) {
    setDefaultLocaleName(language);
    setPlatformLocalesSource([language] { return std::vector<Locale>{Locale(language)}; });
    installAppTheme(ThemeBrightness::light);
    setLinkLauncher(launcher);
    const std::filesystem::path prefs = folder.path() / "prefs";
    std::vector<Override> overrides = widgettest::stoppedScreenClocks();
    overrides.push_back(preferencesStoreProvider.overrideWith([prefs](Ref) { return PreferencesStore::open(prefs); }));
    overrides.push_back(databaseProvider.overrideWithValue(database));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
  }
  void open(const std::string& language) {
    prepare(language);
    navigator = std::make_unique<StackNavigator>(*container, window.overlay());
    navigator->start();
    ASSERT_TRUE(runUntil([&] { return !navigator->navigating() && !navigator->stackNames().empty(); }));
    window.window().show_all();
    ASSERT_TRUE(runUntil([&] { return window.window().get_mapped(); }));
  }
  void TearDown() override {
    navigator.reset();
    container.reset();
    testing::runUntilComplete(database->close());
    setLinkLauncher(nullptr);
    SupportContact::useSettings({});
    setPlatformLocalesSource({});
    clearDefaultLocaleName();
  }
  void signInToShell(const std::string& name, UserRole role, std::vector<TarvexModules> modules) {
    auto dao = container->read(usersDaoProvider);
    // The shell opens once the business has its administrator.
    if (role != UserRole::admin)
      testing::runUntilComplete(
          dao->createUser(UsersCompanion::insert("Jefa", "pw", {.role = UserRole::admin}), kHelpAllModules));
    testing::runUntilComplete(dao->createUser(UsersCompanion::insert(name, "pw", {.role = role}), modules));
    testing::runUntilComplete(container->read(signInProvider.notifier())->login(name, "pw"));
    navigator->navigateTo("RootRoute");
    ASSERT_TRUE(runUntil([&] { return !navigator->navigating() && shown("user-menu-button"); }));
  }
  bool shown(const std::string& name) {
    Gtk::Widget* widget = findByName(window.window(), name);
    return widget != nullptr && isShown(*widget);
  }
  void click(const std::string& name) {
    ASSERT_TRUE(runUntil([&] { return shown(name); })) << name;
    widgettest::clickCentre(*findByName(window.window(), name));
    settle();
  }
  void settle() {
    widgettest::pump();
    widgettest::waitForLayout(window.window());
    widgettest::pump();
    widgettest::waitForLayout(window.window());
  }
  void resize(int width, int height) {
    // A window made narrower stops at the minimum of the layout it shows; the
    // layouts of the width it reaches give way to narrower ones, as while a
    // user drags its edge, and then the rest of the way is open.
    window.window().resize(width, height);
    settle();
    window.resize(width, height);
    settle();
  }
  int visibleCount(const std::string& name) { return widgettest::countVisibleByName(window.window(), name); }
  std::string text(const std::string& name) { return widgettest::labelTextOf(window.window(), name); }
  void search(const std::string& query) {
    auto* field = findAs<Gtk::Entry>(window.window(), "manual-search");
    ASSERT_NE(field, nullptr);
    field->set_text(query);
    settle();
  }
  void openManualFromUserMenu() {
    click("user-menu-button");
    click("user-menu-manual");
    ASSERT_TRUE(runUntil([&] { return !navigator->navigating() && shown("user-manual-view"); }));
    settle();
  }

  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      testing::steadyDatabaseOptions((folder.path() / "help.sqlite").string()));
  widgettest::TestWindow window{1280, 800};
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<StackNavigator> navigator;
  std::shared_ptr<HelpRecordingLauncher> launcher = std::make_shared<HelpRecordingLauncher>();
};

TEST_F(HelpScreensTest, AnAdministratorReadsTheManualInTheSettingsTabWideAndNarrowAndSearchesIt) {
  open("es");
  signInToShell("Ana", UserRole::admin, kHelpAllModules);
  // The shell's rail, the settings section's own and the manual's margins
  // take over 500 of the width: at 1280 the manual has less than the 800 its
  // side list needs.
  resize(1600, 900);
  openManualFromUserMenu();
  // Inside the settings section: no bar of its own, the side list at this width.
  EXPECT_FALSE(shown("user-manual-page-back"));
  EXPECT_TRUE(shown("manual-navigation"));
  EXPECT_FALSE(shown("manual-section-chooser"));
  EXPECT_TRUE(shown("manual-heading-gettingStarted"));
  EXPECT_EQ(visibleCount("manual-topic"), 3);
  widgettest::saveScreenshot(window.window(), "user_manual_settings_wide_es.png");

  click("manual-section-pos");
  EXPECT_TRUE(shown("manual-heading-pos"));
  EXPECT_EQ(visibleCount("manual-topic"), 7);
  EXPECT_TRUE(shown("manual-limitations"));
  EXPECT_TRUE(shown("manual-chip-role-waiter"));

  // A search across the sections, in capitals without the accent: the texts
  // that name the role and the kitchen-order topics that carry it (one of
  // them, the filters, through the role's label alone), under their sections.
  search("TRABAJADOR DE AREA");
  EXPECT_TRUE(shown("manual-search-results"));
  EXPECT_TRUE(shown("manual-heading-navigation"));
  EXPECT_TRUE(shown("manual-heading-comandas"));
  EXPECT_TRUE(shown("manual-heading-management"));
  EXPECT_FALSE(shown("manual-heading-pos"));
  EXPECT_EQ(visibleCount("manual-topic"), 6);
  widgettest::saveScreenshot(window.window(), "user_manual_search_es.png");

  search("   ");  // white space only: the selected section again
  EXPECT_TRUE(shown("manual-heading-pos"));
  search("zzz sin coincidencias");
  EXPECT_TRUE(shown("manual-no-results"));
  search("");
  EXPECT_TRUE(shown("manual-heading-pos"));

  // Narrow: the drop-down instead of the side list, the section kept.
  resize(700, 900);
  ASSERT_TRUE(runUntil([&] { return shown("manual-section-chooser"); }));
  EXPECT_FALSE(shown("manual-navigation"));
  auto* chooser = findAs<Gtk::ComboBoxText>(window.window(), "manual-section-chooser");
  EXPECT_EQ(chooser->get_active_id(), "pos");
  chooser->set_active_id("globalLimitations");
  settle();
  ASSERT_TRUE(runUntil([&] { return shown("manual-heading-globalLimitations"); }));
  EXPECT_EQ(visibleCount("manual-topic"), 9);
  widgettest::saveScreenshot(window.window(), "user_manual_settings_narrow_es.png");
}

TEST_F(HelpScreensTest, TheSideListShowsFromAContentAreaOf800) {
  prepare("es");
  // The view's own margins are 16 on each side: a view 832 wide gives its
  // content area 800.
  UserManualView view(*container, false);
  window.show(view);
  ASSERT_TRUE(runUntil([&] { return shown("manual-heading-gettingStarted"); }));
  struct Case {
    int width;
    bool wide;
  };
  for (const Case c : {Case{832, true}, Case{831, false}, Case{832, true}}) {
    SCOPED_TRACE(c.width);
    window.resize(c.width, 700);
    settle();
    ASSERT_EQ(view.get_allocated_width(), c.width);
    EXPECT_EQ(view.wideLayout(), c.wide);
    EXPECT_TRUE(runUntil([&] { return shown("manual-navigation") == c.wide && shown("manual-section-chooser") != c.wide; }));
  }
}

TEST_F(HelpScreensTest, AChangeOfTheLanguageSettingKeepsTheSectionAndTheSearch) {
  prepare("es");
  UserManualView view(*container, false);
  window.show(view);
  window.resize(1000, 700);
  settle();
  click("manual-section-pos");
  ASSERT_TRUE(runUntil([&] { return shown("manual-heading-pos"); }));
  EXPECT_EQ(text("manual-heading-pos"), "Punto de venta (POS)");
  search("  ");  // white space only: still the section, with the clear button

  auto settings = container->read(appSettingRepositoryProvider);
  testing::runUntilComplete(settings->set("locale", "en"));
  ASSERT_TRUE(runUntil([&] { return text("manual-heading-pos") == "Point of Sale (POS)"; }));
  EXPECT_EQ(findAs<Gtk::Entry>(window.window(), "manual-search")->get_text(), "  ");
  search("fingerprint");  // the English texts are searched now
  EXPECT_TRUE(shown("manual-heading-gettingStarted"));
  EXPECT_FALSE(shown("manual-heading-pos"));
}

TEST_F(HelpScreensTest, TheLegalCardsAndTheChannelsStandInANarrowColumnFrom1024) {
  SupportContact::useSettings({.email = "help@tarvex.test", .telegram = "", .whatsapp = ""});
  prepare("en");
  struct Case {
    int width;
    int widestCard;  // at most; -1: the whole width but the margins
  };
  const auto measure = [&](Gtk::Widget& view, const char* card, int cap) {
    window.show(view);
    for (const Case c : {Case{1024, cap}, Case{1023, -1}, Case{1024, cap}}) {
      SCOPED_TRACE(std::string(card) + " at " + std::to_string(c.width));
      window.resize(c.width, 700);
      settle();
      ASSERT_TRUE(runUntil([&] { return shown(card); }));
      const int width = widgettest::allocationInWindow(*findByName(window.window(), card)).get_width();
      if (c.widestCard < 0)
        EXPECT_GT(width, c.width - 100);
      else
        EXPECT_LE(width, c.widestCard);
    }
  };
  LegalView legal;
  ContactView contact;
  measure(legal, "legal-terms-card", 600);
  measure(contact, "contact-email", 500);
}

TEST_F(HelpScreensTest, ACashierGetsTheManualAsAPageWithTheWayBack) {
  open("en");
  signInToShell("Luis", UserRole::cashier, {TarvexModules::dashboard, TarvexModules::pos, TarvexModules::comandas});
  openManualFromUserMenu();
  EXPECT_EQ(navigator->stackNames().back(), "UserManualRoute");
  EXPECT_TRUE(shown("user-manual-page-back"));
  EXPECT_EQ(text("user-manual-page-title"), "User manual");
  EXPECT_EQ(text("manual-heading-gettingStarted"), "Getting started");
  click("manual-section-workingTurns");
  EXPECT_TRUE(shown("manual-chip-role-cashier"));
  widgettest::saveScreenshot(window.window(), "user_manual_page_wide_en.png");

  resize(560, 900);
  ASSERT_TRUE(runUntil([&] { return shown("manual-section-chooser"); }));
  search("fingerprint");
  EXPECT_TRUE(shown("manual-heading-gettingStarted"));
  EXPECT_TRUE(shown("manual-heading-settings"));
  widgettest::saveScreenshot(window.window(), "user_manual_page_narrow_en.png");

  click("user-manual-page-back");
  ASSERT_TRUE(runUntil([&] { return !navigator->navigating() && navigator->stackNames().back() == "RootRoute"; }));
}

TEST_F(HelpScreensTest, ACashierWithoutSettingsReachesSupportFromTheUserMenuAndTheDrawer) {
  SupportContact::useSettings({.email = "help@tarvex.test", .telegram = "", .whatsapp = "https://wa.me/15550100"});
  open("fr");
  signInToShell("Luis", UserRole::cashier, {TarvexModules::dashboard, TarvexModules::pos, TarvexModules::comandas});
  const auto backToTheShell = [&](const char* way) {
    SCOPED_TRACE(way);
    ASSERT_TRUE(runUntil([&] { return !navigator->navigating() && shown("contact-email"); }));
    settle();
    // The settings tab's route is closed to this user: a page of its own, with the way back.
    EXPECT_EQ(navigator->stackNames().back(), "SupportRoute");
    EXPECT_EQ(text("support-page-title"), std::string(currentL10n()->sSoporte()));
    EXPECT_TRUE(shown("contact-whatsapp"));
    EXPECT_FALSE(shown("contact-telegram"));
    EXPECT_TRUE(shown("contact-version"));
    click("support-page-back");
    ASSERT_TRUE(runUntil([&] { return !navigator->navigating() && navigator->stackNames().back() == "RootRoute"; }));
  };
  click("user-menu-button");
  click("user-menu-support");
  widgettest::saveScreenshot(window.window(), "support_page_fr.png");
  backToTheShell("user menu");

  resize(560, 900);
  click("app-bar-menu");  // the narrow shell's drawer
  click("drawer-support");
  backToTheShell("drawer");
}

TEST_F(HelpScreensTest, TheLegalAndSupportTabsShowTheTextsAndTheConfiguredChannels) {
  SupportContact::useSettings({.email = "ayuda@tarvex.test", .telegram = "https://t.me/tarvexpos", .whatsapp = ""});
  open("de");
  signInToShell("Ana", UserRole::admin, kHelpAllModules);
  navigator->navigateTo("LegalRoute");
  ASSERT_TRUE(runUntil([&] { return !navigator->navigating() && shown("legal-terms-card"); }));
  settle();
  EXPECT_TRUE(shown("legal-privacy-card"));
  widgettest::saveScreenshot(window.window(), "legal_tab_de.png");

  click("legal-privacy-card");
  ASSERT_TRUE(runUntil([&] { return !navigator->navigating() && shown("legal-section-15"); }));
  settle();
  EXPECT_EQ(navigator->stackNames().back(), "PrivacyRoute");
  EXPECT_EQ(text("legal-last-updated"), std::string(currentL10n()->sUltimaActualizacionLegallastupdated("2026-09-10")));
  widgettest::saveScreenshot(window.window(), "privacy_page_de.png");
  // What goes over the network, scrolled to the top of the page.
  Gtk::Widget* network = findByName(window.window(), "legal-section-8");
  ASSERT_NE(network, nullptr);
  Gtk::Widget* scroller = network->get_parent();
  while (scroller != nullptr && dynamic_cast<Gtk::ScrolledWindow*>(scroller) == nullptr) scroller = scroller->get_parent();
  ASSERT_NE(scroller, nullptr);
  int x = 0;
  int y = 0;
  ASSERT_TRUE(network->translate_coordinates(*static_cast<Gtk::ScrolledWindow*>(scroller)->get_child(), 0, 0, x, y));
  static_cast<Gtk::ScrolledWindow*>(scroller)->get_vadjustment()->set_value(y);
  settle();
  widgettest::saveScreenshot(window.window(), "privacy_network_de.png");
  click("privacy-page-back");
  ASSERT_TRUE(runUntil([&] { return !navigator->navigating() && shown("legal-terms-card"); }));

  navigator->navigateTo("ContactRoute");
  ASSERT_TRUE(runUntil([&] { return !navigator->navigating() && shown("contact-email"); }));
  settle();
  EXPECT_TRUE(shown("contact-telegram"));
  EXPECT_FALSE(shown("contact-whatsapp"));  // no link configured: no card
  EXPECT_EQ(text("contact-telegram-subtitle"), "@tarvexpos");
  auto* mark = dynamic_cast<BrandPicture*>(widgettest::findByName(window.window(), "contact-telegram-mark"));
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(mark->hasPicture()) << "the channel's own mark, not a glyph";
  widgettest::saveScreenshot(window.window(), "contact_tab_de.png");
  click("contact-email");
  ASSERT_TRUE(runUntil([&] { return !launcher->uris.empty(); }));
  EXPECT_EQ(launcher->uris, Names{"mailto:ayuda@tarvex.test"});
}

}  // namespace
}  // namespace tarvex
