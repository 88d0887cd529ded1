// SPDX-License-Identifier: MIT
#include "features/common/errors/error_snackbar.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <stdexcept>

#include "core/async/spawn.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/platform/link_launcher.h"
#include "features/common/clipboard/app_clipboard.h"
#include "features/common/errors/launch_external_uri.h"
#include "features/common/snackbar/snackbar_card.h"
#include "features/common/snackbar/snackbar_stack_view.h"
#include "features/support/snackbar_test_clock.h"
#include "features/support/widget_harness.h"
#include "presentation/support/support_contact.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::TestWindow;

// Keeps the copied texts in order and returns a task that is already done, so nothing has to wait
// for a real clipboard.
class RecordingClipboard final : public TextClipboard {
 public:
  Task<void> setText(std::string text) override {
    texts.push_back(std::move(text));
    return readyTask();
  }
  std::vector<std::string> texts;
};

// The three ways a launch can end: a task giving true, a task giving false, and a task that
// carries an exception.
enum class LaunchOutcome { opened, refused, fails };

class RecordingLinkLauncher final : public LinkLauncher {
 public:
  Task<bool> launch(std::string uri) override {
    // The link is recorded before the outcome is looked at, so refused and failing launches count
    // too. Tests wait on the size of this list to know that a launch was asked for.
    uris.push_back(uri);
    if (outcome == LaunchOutcome::fails) return failedTask<bool>(std::make_exception_ptr(std::runtime_error("no D-Bus")));
    return readyTask(outcome == LaunchOutcome::opened);
  }
  LaunchOutcome outcome = LaunchOutcome::opened;
  std::vector<std::string> uris;
};

struct ShownSnackbar {
  std::string message;
  std::vector<std::string> actionTooltips;
};

// Reads back what the user would see, in the order the stack view gives its cards. Without a view
// there are no snackbars, and the result is empty.
std::vector<ShownSnackbar> shownSnackbars() {
  std::vector<ShownSnackbar> out;
  SnackbarStackView* view = SnackbarStackView::sharedIfShown();
  if (view == nullptr) return out;
  for (SnackbarCard* card : view->cards()) {
    ShownSnackbar shown{findAs<Gtk::Label>(*card, "snackbar-message")->get_text(), {}};
    // Action buttons are named by index from 0 without gaps, so the first index that finds no
    // button ends the list.
    for (int i = 0;; ++i) {
      auto* button = findAs<Gtk::Button>(*card, "snackbar-action-" + std::to_string(i));
      if (button == nullptr) break;
      shown.actionTooltips.push_back(button->get_tooltip_text());
    }
    out.push_back(std::move(shown));
  }
  return out;
}

// Clipboard, launcher and support contact are set through global setters and would outlast a test,
// so TearDown clears them again. The fixture shares ownership of both recorders, which lets a test
// read them after the code under test has used them.
class ErrorSnackbarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setAppClipboard(clipboard);
    setLinkLauncher(launcher);
    SupportContact::useSettings({.email = "soporte@tarvex.test", .telegram = "", .whatsapp = ""});
    window.show(page);
  }
  void TearDown() override {
    setAppClipboard(nullptr);
    setLinkLauncher(nullptr);
    SupportContact::useSettings({});
  }
  // Moves the test clock 200 ms on and lets the cards take their places. Tests call it before they
  // click an action, because a click aims at the button's position.
  void settle() {
    testClock.clock->advance(200ms);
    widgettest::settleSnackbarLayout();
  }

  std::shared_ptr<RecordingClipboard> clipboard = std::make_shared<RecordingClipboard>();
  std::shared_ptr<RecordingLinkLauncher> launcher = std::make_shared<RecordingLinkLauncher>();
  // Declared before the window, so it is destroyed after it.
  widgettest::SnackbarTestClock testClock;
  TestWindow window{800, 600};
  Gtk::Label page{"page"};
  std::shared_ptr<const AppLocalizations> l10n = currentL10n();
};

TEST_F(ErrorSnackbarTest, WithAnErrorObjectTheNotificationOffersCopyAndMailWithoutNone) {
  showErrorSnackbar(page);
  showErrorSnackbar(page, std::string("Caja cerrada"), std::make_exception_ptr(std::runtime_error("Bad state")));
  showCaughtErrorSnackbar(page, std::make_exception_ptr(AppException::noOpenWorkingTurn()));
  showCaughtErrorSnackbar(page, std::make_exception_ptr(std::invalid_argument("bad number")));
  showPrintErrorSnackbar(page, std::make_exception_ptr(std::runtime_error("paper out")),
                         std::string(l10n->sNoSePudoImprimirElTicket()));
  settle();

  // The order matters to the other tests as well: copy is action 0 and mail is action 1.
  const std::vector<std::string> both = {std::string(l10n->errorCopyAction()), std::string(l10n->errorEmailAction())};
  const auto shown = shownSnackbars();
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0].message, l10n->errorUnexpected());
  EXPECT_TRUE(shown[0].actionTooltips.empty());
  EXPECT_EQ(shown[1].message, "Caja cerrada");
  EXPECT_EQ(shown[1].actionTooltips, both);
  EXPECT_EQ(shown[2].message, l10n->errNoOpenWorkingTurn());
  // An AppException brings its own message and gets no actions, while the other exceptions here
  // offer both.
  EXPECT_TRUE(shown[2].actionTooltips.empty());
  EXPECT_EQ(shown[3].message, l10n->errorInvalidFormat());
  EXPECT_EQ(shown[3].actionTooltips, both);
  EXPECT_EQ(shown[4].message, l10n->sNoSePudoImprimirElTicket());
  EXPECT_EQ(shown[4].actionTooltips, both);

  testClock.clock->advance(8s);  // all leave after 8 seconds
  EXPECT_TRUE(shownSnackbars().empty());
}

TEST_F(ErrorSnackbarTest, WithoutASupportAddressOnlyTheCopyActionIsOffered) {
  // The Telegram link does not stand in for the mail address: with the address empty, the mail
  // action is left out.
  SupportContact::useSettings({.email = "", .telegram = "https://t.me/tarvex", .whatsapp = ""});
  showErrorSnackbar(page, std::nullopt, std::make_exception_ptr(std::runtime_error("disk full")));
  settle();
  const auto shown = shownSnackbars();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].actionTooltips, std::vector<std::string>{std::string(l10n->errorCopyAction())});
}

TEST_F(ErrorSnackbarTest, CopyPutsTheReportOnTheClipboardAndSaysSo) {
  showErrorSnackbar(page, std::nullopt, std::make_exception_ptr(std::runtime_error("disk full")), "#0 save");
  settle();
  clickCentre(*findAs<Gtk::Button>(window.window(), "snackbar-action-0"));
  // The copy is confirmed by a second snackbar, so a count of two means that the text has already
  // been handed over.
  ASSERT_TRUE(widgettest::runUntil([&] { return shownSnackbars().size() == 2; }));
  ASSERT_EQ(clipboard->texts.size(), 1u);
  // rfind with position 0 can match only at the start, which makes it a prefix test.
  EXPECT_EQ(clipboard->texts[0].rfind("App: Tarvex POS\n", 0), 0u);
  EXPECT_NE(clipboard->texts[0].find("Error: disk full\n\nStack trace:\n#0 save"), std::string::npos);
  EXPECT_EQ(shownSnackbars().back().message, l10n->errorCopied());
}

TEST_F(ErrorSnackbarTest, MailOpensTheReportLinkAndAFailedLinkIsReported) {
  showErrorSnackbar(page, std::nullopt, std::make_exception_ptr(std::runtime_error("disk full")));
  settle();
  clickCentre(*findAs<Gtk::Button>(window.window(), "snackbar-action-1"));
  ASSERT_TRUE(widgettest::runUntil([&] { return !launcher->uris.empty(); }));
  EXPECT_EQ(launcher->uris[0].rfind("mailto:soporte@tarvex.test?subject=", 0), 0u);
  // The body is percent-encoded: the colon becomes %3A and a space %20.
  EXPECT_NE(launcher->uris[0].find("&body=App%3A%20Tarvex%20POS"), std::string::npos);

  launcher->outcome = LaunchOutcome::refused;
  spawn(launchExternalUri(page, "https://t.me/tarvex"));
  // The recorder reads the outcome when launch is called. Switching it before the second link has
  // arrived would turn the refusal into a failure.
  ASSERT_TRUE(widgettest::runUntil([&] { return launcher->uris.size() == 2; }));
  launcher->outcome = LaunchOutcome::fails;
  spawn(launchExternalUri(page, "mailto:soporte@tarvex.test"));
  ASSERT_TRUE(widgettest::runUntil([&] { return launcher->uris.size() == 3; }));
  settle();
  const auto shown = shownSnackbars();
  ASSERT_GE(shown.size(), 2u);
  // Counted from the end, so snackbars left from the mail action do not matter.
  const ShownSnackbar& noHandler = shown[shown.size() - 2];
  const ShownSnackbar& failed = shown.back();
  EXPECT_EQ(noHandler.message, l10n->sNoSePudoAbrirElEnlace());
  EXPECT_TRUE(noHandler.actionTooltips.empty());
  EXPECT_EQ(failed.message, l10n->sNoSePudoAbrirElEnlace());
  // A refusal has no exception to report and so offers no actions; the thrown error offers copy
  // and mail.
  EXPECT_EQ(failed.actionTooltips.size(), 2u);
}

}  // namespace
}  // namespace tarvex
