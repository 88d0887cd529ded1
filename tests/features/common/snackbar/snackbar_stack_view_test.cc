// SPDX-License-Identifier: MIT
#include "features/common/snackbar/snackbar_stack_view.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/common/snackbar/snackbar_card.h"
#include "features/common/theme/component_css.h"
#include "features/support/snackbar_test_clock.h"
#include "features/support/widget_harness.h"
#include "presentation/icons/icon_codes.h"
#include "support/log_capture.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using widgettest::allocationInWindow;
using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::pump;
using widgettest::TestWindow;

// Reads the shared view afresh on each call and gives an empty list when no snackbar layer is up.
// The pointers are borrowed from the view, so they are good only while their cards are still on
// screen.
std::vector<SnackbarCard*> shownCards() {
  SnackbarStackView* view = SnackbarStackView::sharedIfShown();
  return view != nullptr ? view->cards() : std::vector<SnackbarCard*>{};
}

// Relies on the card holding a label named "snackbar-message"; the lookup result is used without a
// null check.
std::string messageOf(SnackbarCard& card) { return findAs<Gtk::Label>(card, "snackbar-message")->get_text(); }

// Keeps the order of the view's cards, which the first test shows to be top to bottom, so a
// comparison checks order as well as content.
std::vector<std::string> shownMessages() {
  std::vector<std::string> out;
  for (SnackbarCard* card : shownCards()) out.push_back(messageOf(*card));
  return out;
}

// Puts `page` inside a window with an overlay and drives the snackbars by a hand-moved clock. No
// test here waits in real time: cards enter, expire and leave only as the clock is advanced.
class SnackbarStackViewTest : public ::testing::Test {
 protected:
  // The page must be in the window before a test shows a snackbar, because the snackbar looks for
  // an overlay among the ancestors of the widget it is given.
  void SetUp() override { window.show(page); }
  // Past the entry animation, laid out (layout waits for the frame clock).
  void settle() {
    // These 200 ms count towards every running duration. A snackbar shown for 2 s just before
    // settle() has 1.8 s left after it.
    clock().advance(200ms);
    widgettest::settleSnackbarLayout();
  }
  testing::ManualClock& clock() { return *testClock.clock; }

  // Declaration order matters: the clock is in place before the window is built and, as members
  // are destroyed in reverse, it outlives both the page and the window.
  widgettest::SnackbarTestClock testClock;
  TestWindow window{800, 600};
  Gtk::Label page{"page"};
};

TEST_F(SnackbarStackViewTest, ThreeSnackbarsStandOldestOnTop12PxApartAndLeaveAtTheirOwnTimes) {
  // The durations are out of step with the order of showing: the cards must leave first, third,
  // second, so a stack that simply dropped its oldest card would fail.
  showTarvexSnackbar(page, "Venta guardada", SnackbarVariant::success, 2s);
  showTarvexSnackbar(page, "Sin conexión con el servidor", SnackbarVariant::warning, 6s);
  showTarvexSnackbar(page, "Sincronizado", SnackbarVariant::info, 4s);
  settle();

  // cards[0] is used again below while that card is sliding out. That works because a card stays
  // in the view until its exit has ended; after that the pointer must not be touched.
  const auto cards = shownCards();
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(shownMessages(), (std::vector<std::string>{"Venta guardada", "Sin conexión con el servidor", "Sincronizado"}));
  for (std::size_t i = 0; i < cards.size(); ++i) {
    const auto box = allocationInWindow(*cards[i]);
    EXPECT_EQ(box.get_x(), 16);
    EXPECT_EQ(box.get_width(), 400);
    EXPECT_DOUBLE_EQ(cards[i]->get_opacity(), 1.0);
    EXPECT_DOUBLE_EQ(cards[i]->offset(), 0.0);
    if (i > 0) {
      const auto above = allocationInWindow(*cards[i - 1]);
      // The gap runs from the bottom edge of the card above to the top of this one, so it holds
      // whatever height the theme's font gives the cards.
      EXPECT_EQ(box.get_y() - (above.get_y() + above.get_height()), 12) << i;
    }
  }
  const auto newest = allocationInWindow(*cards.back());
  // The stack is anchored at the bottom: in the 600 px high window the newest card ends at y =
  // 584.
  EXPECT_EQ(newest.get_y() + newest.get_height(), 600 - 16);

  // Brings the clock to 2.1 s, since settle() has already used 200 ms. The exit began at 2 s, so
  // the card is fading and displaced but still present.
  clock().advance(2s - 200ms + 100ms);  // the first is half-way out
  EXPECT_LT(cards[0]->get_opacity(), 1.0);
  EXPECT_GT(cards[0]->offset(), 0.0);
  // At 2.16 s the first card's exit is over, while the other two still have time left.
  clock().advance(60ms);
  pump();
  EXPECT_EQ(shownMessages(), (std::vector<std::string>{"Sin conexión con el servidor", "Sincronizado"}));
  // Now 4.16 s: the 4 s card has expired and finished its exit, and the 6 s card remains. The next
  // step reaches 6.16 s in the same way.
  clock().advance(2s);
  EXPECT_EQ(shownMessages(), std::vector<std::string>{"Sin conexión con el servidor"});
  clock().advance(2s);
  EXPECT_TRUE(shownMessages().empty());
  EXPECT_EQ(SnackbarStackView::sharedIfShown(), nullptr);  // the layer left with the last one
  EXPECT_TRUE(window.overlay().layers().empty());
}

// GTK repaints a widget within its clip: a card whose clip were only its
// allocation would leave its shadow, and the band it slides through, on
// screen once it has gone.
TEST_F(SnackbarStackViewTest, ACardsClipTakesInItsShadowAndTheBandItSlidesThrough) {
  installAppTheme(ThemeBrightness::light);  // the card's shadow
  showTarvexSnackbar(page, "Venta guardada", SnackbarVariant::success, 2s);
  settle();
  ASSERT_EQ(shownCards().size(), 1u);
  SnackbarCard& card = *shownCards()[0];
  const Gtk::Allocation box = card.get_allocation();
  const Gtk::Allocation clip = card.get_clip();
  EXPECT_LT(clip.get_x(), box.get_x()) << "the shadow's blur left of the card";
  EXPECT_GT(clip.get_x() + clip.get_width(), box.get_x() + box.get_width());
  EXPECT_LE(clip.get_y(), box.get_y());
  // The lower edge needs at least 24 px beyond the card, because the card comes up from below its
  // resting place.
  EXPECT_GE(clip.get_y() + clip.get_height(), box.get_y() + box.get_height() + 24) << "the entry's rise";
}

TEST_F(SnackbarStackViewTest, AnActionClosesTheSnackbarAndRunsItsCallbackAgainDuringTheExit) {
  int presses = 0;
  // The 4 s duration is far longer than the time this test lets pass, so the card can only have
  // gone because the action was pressed.
  showTarvexSnackbar(page, "Producto eliminado", SnackbarVariant::info, 4s,
                     {TarvexSnackbarAction{"Deshacer", [&] { ++presses; }, IconCodes::refresh}});
  settle();
  auto* action = findAs<Gtk::Button>(window.window(), "snackbar-action-0");
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->get_tooltip_text(), "Deshacer");
  EXPECT_EQ(action->get_allocated_width(), 32);
  EXPECT_EQ(action->get_allocated_height(), 32);

  clickCentre(*action);
  EXPECT_EQ(presses, 1);
  clock().advance(100ms);
  // The button pointer found earlier is still good, as the card keeps its children until the exit
  // ends.
  clickCentre(*action);  // still there, still live; the exit goes on
  EXPECT_EQ(presses, 2);
  // 160 ms after the first press. Had the second press restarted the exit, only 60 ms of it would
  // have run and the card would still be there.
  clock().advance(60ms);
  EXPECT_TRUE(shownMessages().empty());
}

TEST_F(SnackbarStackViewTest, AZeroDurationSnackbarStaysUntilDismissed) {
  showTarvexSnackbar(page, "Impresora sin papel", SnackbarVariant::warning, 0ms);
  settle();
  // A duration of zero means no expiry at all, not an immediate one; an hour on the clock would
  // expire any timed snackbar.
  clock().advance(std::chrono::hours(1));
  ASSERT_EQ(shownMessages().size(), 1u);
  auto* dismiss = findAs<Gtk::Button>(window.window(), "snackbar-dismiss");
  ASSERT_NE(dismiss, nullptr);
  // The expected text comes from the current localization, so the test holds in whichever language
  // is active.
  const std::string dismissText(currentL10n()->commonDismiss());
  EXPECT_EQ(dismiss->get_tooltip_text(), dismissText);
  EXPECT_EQ(dismiss->get_accessible()->get_name(), dismissText);
  EXPECT_EQ(dismiss->get_allocated_width(), 32);

  clickCentre(*dismiss);
  clock().advance(100ms);
  clickCentre(*dismiss);  // harmless during the exit
  clock().advance(60ms);
  EXPECT_TRUE(shownMessages().empty());
}

TEST_F(SnackbarStackViewTest, OnANarrowWindowTheCardTakesTheWidthLeftAndALongMessageWraps) {
  // Resized before anything is shown, so the cards get their first layout at the narrow width.
  window.resize(300, 500);
  showTarvexSnackbar(page, "Listo", SnackbarVariant::success, 0ms);
  showTarvexSnackbar(page,
                     "No se pudo sincronizar la venta con el servidor porque la conexión se perdió a mitad del envío",
                     SnackbarVariant::error, 0ms);
  settle();
  const auto cards = shownCards();
  ASSERT_EQ(cards.size(), 2u);
  const auto shortCard = allocationInWindow(*cards[0]);
  const auto longCard = allocationInWindow(*cards[1]);
  // 284 px: the card gives up its usual 400 px and takes the window's width less the 16 px margin.
  EXPECT_EQ(shortCard.get_width(), 300 - 16);
  EXPECT_EQ(longCard.get_width(), 300 - 16);
  EXPECT_GT(longCard.get_height(), shortCard.get_height() + 10);  // more lines, a taller card
  EXPECT_LE(longCard.get_y() + longCard.get_height(), 500 - 16);

  window.resize(700, 500);
  widgettest::settleSnackbarLayout();
  // At 700 px there would be room for 684, but the width stops at 400. The same cards are laid out
  // again, not replaced.
  EXPECT_EQ(allocationInWindow(*shownCards()[0]).get_width(), 400);
}

TEST_F(SnackbarStackViewTest, TheLayerGoesOnTopOfOpenDialogsOnlyWhenARunStarts) {
  Gtk::Label dialog("dialog");
  // The overlay refers to this local label, as it does to `later` below. Both are removed at the
  // end of the test because the window, a fixture member, outlives them.
  window.overlay().pushLayer(dialog);
  showTarvexSnackbar(page, "Guardado", SnackbarVariant::success, 1s);
  SnackbarStackView* view = SnackbarStackView::sharedIfShown();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(window.overlay().isTopLayer(*view));

  Gtk::Label later("a dialog opened while the snackbar shows");
  window.overlay().pushLayer(later);
  showTarvexSnackbar(page, "Otra", SnackbarVariant::info, 1s);
  EXPECT_TRUE(window.overlay().isTopLayer(later));  // the stack is not raised in a run

  // Both snackbars were shown at the same clock time for 1 s, so 1.2 s covers their expiry and
  // their exits, and the run ends.
  clock().advance(1200ms);
  EXPECT_FALSE(window.overlay().hasLayer(*view));
  showTarvexSnackbar(page, "Nueva tanda", SnackbarVariant::info, 1s);
  // The view object survives the end of a run: the pointer taken in the first run is the layer
  // pushed for the new one, this time above both dialogs.
  EXPECT_TRUE(window.overlay().isTopLayer(*view));
  window.overlay().removeLayer(dialog);
  window.overlay().removeLayer(later);
}

TEST(SnackbarWithoutOverlay, ShowsNothingAndLogsWhy) {
  widgettest::SnackbarTestClock testClock;
  testing::LogCapture log;
  Gtk::Label loose("not in a window");
  showTarvexSnackbar(loose, "lost");
  // The stack is shared by the whole process, so a snackbar queued without a layer to show it
  // would leak into later tests.
  EXPECT_TRUE(SnackbarStack::shared().items().empty());
  EXPECT_TRUE(log.contains("Snackbar no mostrado: contexto sin Overlay ancestro"));
}

TEST(SnackbarScreenshots, TheStackInTheLightAndDarkThemes) {
  widgettest::SnackbarTestClock testClock;
  for (auto [brightness, file] : {std::pair{ThemeBrightness::light, "snackbar_stack_light.png"},
                                  std::pair{ThemeBrightness::dark, "snackbar_stack_dark.png"}}) {
    // The theme goes in before the window is built, and each pass has a window of its own, so
    // nothing drawn in light carries over to the dark picture.
    installAppTheme(brightness);
    TestWindow window(720, 480);
    Gtk::Label page("Punto de venta");
    window.show(page);
    // Zero durations keep all four cards up while the clock moves past the entry animation and the
    // picture is taken.
    showTarvexSnackbar(page, "Venta guardada", SnackbarVariant::success, 0ms);
    showTarvexSnackbar(page, "Quedan 2 unidades de Café molido", SnackbarVariant::warning, 0ms);
    showTarvexSnackbar(page, "Sincronización en curso", SnackbarVariant::info, 0ms);
    showTarvexSnackbar(page, "Ocurrió un error inesperado", SnackbarVariant::error, 0ms,
                       {TarvexSnackbarAction{"Copiar error", [] {}, IconCodes::copy},
                        TarvexSnackbarAction{"Enviar por email", [] {}, IconCodes::mail}});
    testClock.clock->advance(200ms);
    widgettest::settleSnackbarLayout();
    widgettest::saveScreenshot(window.window(), file);
    SCOPED_TRACE(file);
    EXPECT_EQ(widgettest::countVisibleByName(window.window(), "snackbar-card"), 4);
    for (const char* message : {"Venta guardada", "Quedan 2 unidades de Café molido", "Sincronización en curso",
                                "Ocurrió un error inesperado"})
      EXPECT_EQ(widgettest::countVisibleLabels(window.window(), message), 1) << message;
    // Loops over a copy, because removeById changes the list being walked. The emptying is needed
    // because these snackbars never expire and would join the next pass, breaking its count of
    // four.
    for (const auto& item : SnackbarItems(SnackbarStack::shared().items())) SnackbarStack::shared().removeById(item->id);
  }
  // The installed theme outlives the test, so the light one is put back for those that follow.
  installAppTheme(ThemeBrightness::light);
}

}  // namespace
}  // namespace tarvex
