// SPDX-License-Identifier: MIT
// The rate services' keys in the settings, typed by an administrator into a
// real window over a real preferences file: stored where the fetches read
// them, never shown back, an address that is not https refused with nothing
// stored, a value cleared on purpose removed after a question, and the
// section hidden from anyone else.
#include "features/settings/rate_access_section.h"

#include <gtest/gtest.h>
#include <gtkmm/entry.h>

#include "core/l10n/app_localizations.h"
#include "core/preferences/preferences_store.h"
#include "core/providers/provider_container.h"
#include "data/providers/auth_provider.h"
#include "data/providers/preferences_provider.h"
#include "features/common/theme/component_css.h"
#include "features/support/frame_wait.h"
#include "features/support/snackbar_test_clock.h"
#include "features/support/widget_harness.h"
#include "network/providers/exchange_rate_providers.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::runUntil;

// Every test starts with the section already in the window and an administrator signed in; a test
// for another role signs in again.
class RateAccessSectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setDefaultLocaleName("en");
    installAppTheme(ThemeBrightness::light);
    container = std::make_unique<ProviderContainer>(std::vector<Override>{preferencesStoreProvider.overrideWith(
        [this](Ref) { return PreferencesStore::open(folder.path() / "prefs"); })});
    // Signed in before the section is built, so it starts out as an administrator sees it.
    signIn(UserRole::admin);
    section = Gtk::make_managed<RateAccessSection>(*container);
    window.show(*section);
  }
  // The rest is left to the members, destroyed in reverse order: the window with the section in
  // it, then the container, then the folder.
  void TearDown() override { clearDefaultLocaleName(); }

  // Sets the session's user directly, without a password. The id and name stay the same, so that
  // the role is the one thing that changes between calls.
  void signIn(UserRole role) {
    container->read(authProvider.notifier())->setSignedInUser(UserViewModel{.id = "ana", .name = "Ana", .role = role});
  }
  // The entry must exist in the section, since the pointer is dereferenced unchecked.
  Gtk::Entry& entry(const std::string& name) { return *findAs<Gtk::Entry>(*section, name); }
  std::string placeholder(const std::string& name) { return entry(name).get_placeholder_text(); }
  /// What the fetches would read from the file now.
  ExchangeRateAccess stored() {
    // Opens the preferences from the file anew and not through the container, so a value that was
    // kept in memory but not written would be missing here.
    auto store = testing::runUntilComplete(PreferencesStore::open(folder.path() / "prefs"));
    return exchangeRateAccessFrom(*store);
  }
  // Waits for the layout to settle, as the click goes to the centre of the button; it does not
  // wait for the saving to finish.
  void save() {
    widgettest::waitForLayout(window.window());
    clickCentre(*findByName(*section, "rate-access-save"));
  }

  widgettest::SnackbarTestClock snackbars;
  testing::TemporaryFolder folder;
  std::unique_ptr<ProviderContainer> container;  // outlives the window and what listens to it
  widgettest::TestWindow window{700, 600};
  // Owned by the window it is shown in, so it is not deleted here.
  RateAccessSection* section = nullptr;
};

TEST_F(RateAccessSectionTest, AnAdministratorStoresTheKeysWhichAreNeverShownBack) {
  const auto l10n = currentL10n();
  const std::string notSet(l10n->exchangeKeysNotSet());
  // Waited for, as the fields may show their state a little after the section appears.
  ASSERT_TRUE(runUntil([&] { return placeholder("rate-access-key") == notSet; }));
  EXPECT_EQ(placeholder("rate-access-address"), notSet);

  // An address that is not https: refused, and the key typed with it is not
  // stored either.
  widgettest::typeInto(window.window(), "rate-access-key", "0123456789abcdef0123456789abcdef");
  widgettest::typeInto(window.window(), "rate-access-address", "http://feed.example");
  save();
  ASSERT_TRUE(runUntil([&] { return widgettest::snackbarSays(std::string(l10n->exchangeKeysAddressNotHttps())); }));
  // The file still lacks the key, although the key itself was fine: one refused field keeps the
  // whole form from being stored.
  EXPECT_EQ(accessGapOf(ExchangeProvider::openExchangeRates, stored()), RateAccessGap::key);

  // Only the address is typed again; the key is still in its field from the refused attempt, as
  // the stored value below shows. The spaces and the final slash are there on purpose.
  widgettest::typeInto(window.window(), "rate-access-address", " https://feed.example/ ");
  save();
  ASSERT_TRUE(runUntil([&] { return widgettest::snackbarSays(std::string(l10n->exchangeKeysSaved())); }));
  const ExchangeRateAccess access = stored();
  EXPECT_EQ(access.openExchangeRatesKey, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(access.originOf(ExchangeProvider::rateFeed), "https://feed.example");
  EXPECT_EQ(access.eltoqueToken, "") << "an empty field keeps what was there";
  EXPECT_EQ(accessGapOf(ExchangeProvider::eltoque, access), RateAccessGap::key);

  // Shown back as stored only: the fields are empty again.
  const std::string storedText(l10n->exchangeKeysStored());
  EXPECT_EQ(placeholder("rate-access-key"), storedText);
  EXPECT_EQ(placeholder("rate-access-address"), storedText);
  EXPECT_EQ(placeholder("rate-access-token"), notSet);
  // All three are empty, including the token, which was not filled in at any time.
  for (const char* field : {"rate-access-key", "rate-access-token", "rate-access-address"})
    EXPECT_EQ(entry(field).get_text(), "") << field;
  // The key must not turn up in a label elsewhere in the window either.
  EXPECT_EQ(widgettest::countVisibleLabels(window.window(), "0123456789abcdef0123456789abcdef"), 0);
  EXPECT_FALSE(entry("rate-access-key").get_visibility()) << "typed in hidden";
}

TEST_F(RateAccessSectionTest, AClearedFieldRemovesItsStoredValueAfterAQuestion) {
  const auto l10n = currentL10n();
  // Two of the three values are stored first; the token is left out, so that its remove button can
  // be checked to stay hidden.
  widgettest::typeInto(window.window(), "rate-access-key", "0123456789abcdef0123456789abcdef");
  widgettest::typeInto(window.window(), "rate-access-address", "https://feed.example");
  save();
  const std::string storedText(l10n->exchangeKeysStored());
  ASSERT_TRUE(runUntil([&] { return placeholder("rate-access-key") == storedText; }));
  EXPECT_EQ(findByName(*section, "rate-access-token-clear")->get_visible(), false) << "nothing stored to remove";

  // The key by its remove button, the address by typing and erasing.
  clickCentre(widgettest::waitUntilShown(*section, "rate-access-key-clear"));
  const std::string removedText(l10n->exchangeKeysWillBeRemoved());
  // So far the removal is a mark in the form; the file is touched only by saving and confirming.
  EXPECT_EQ(placeholder("rate-access-key"), removedText);
  // One letter and its erasing make the field empty by the user's own hand, which means removal. A
  // field that was not touched is empty too, but keeps its stored value.
  widgettest::typeInto(window.window(), "rate-access-address", "x");
  EXPECT_EQ(placeholder("rate-access-address"), storedText) << "typing replaces, it does not remove";
  entry("rate-access-address").set_text("");
  EXPECT_EQ(placeholder("rate-access-address"), removedText);

  // Cancelling the question removes nothing.
  save();
  clickCentre(widgettest::waitUntilShown(window.overlay(), "binary-negative"));
  ASSERT_TRUE(runUntil([&] { return findByName(window.overlay(), "binary-negative") == nullptr; }));
  // Read from the file, as the placeholder would not tell whether the value is still stored.
  EXPECT_EQ(stored().openExchangeRatesKey, "0123456789abcdef0123456789abcdef");

  // Nothing is marked again: the marks outlive the cancelled question, so saving once more asks
  // about the same two values.
  save();
  // The question names both services in one text, joined by a comma, so the user sees what is
  // about to go.
  EXPECT_NE(widgettest::countVisibleLabels(window.overlay(), l10n->exchangeKeysRemoveMessage(
                                                                 std::string(l10n->exchangeKeysOpenExchangeRates()) +
                                                                 ", " + std::string(l10n->exchangeKeysRateFeed()))),
            0);
  clickCentre(widgettest::waitUntilShown(window.overlay(), "binary-positive"));
  // The placeholder returns to "not set" once the removal is through, so the file is read after
  // that.
  ASSERT_TRUE(runUntil([&] { return placeholder("rate-access-key") == std::string(l10n->exchangeKeysNotSet()); }));
  const ExchangeRateAccess access = stored();
  EXPECT_EQ(access.openExchangeRatesKey, "");
  // With its address gone the rate feed again reports the address as what it lacks.
  EXPECT_EQ(accessGapOf(ExchangeProvider::rateFeed, access), RateAccessGap::address);
  EXPECT_EQ(placeholder("rate-access-address"), std::string(l10n->exchangeKeysNotSet()));
  EXPECT_FALSE(findByName(*section, "rate-access-key-clear")->get_visible());
}

TEST_F(RateAccessSectionTest, OnlyAnAdministratorSeesIt) {
  ASSERT_TRUE(runUntil([&] { return isShown(*section); }));
  signIn(UserRole::manager);
  EXPECT_TRUE(runUntil([&] { return !isShown(*section); }));
  signIn(UserRole::cashier);
  // Checked at once, without waiting, as the section is already hidden for the manager and has to
  // stay so.
  EXPECT_FALSE(isShown(*section));
}

}  // namespace
}  // namespace tarvex
