// SPDX-License-Identifier: MIT
#include "features/common/dialogs/show_dialog.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "features/common/dialogs/dialog_footer.h"
#include "features/common/forms/tarvex_number_input.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/common/popover/field_with_info.h"
#include "features/common/theme/component_css.h"
#include "features/support/display_pointer.h"
#include "features/support/dialog_outcome.h"
#include "features/support/frame_wait.h"
#include "features/support/widget_harness.h"
#include "presentation/dialogs/dialog_geometry.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

using widgettest::allocationInWindow;
using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::followDialog;
using widgettest::pump;
using widgettest::TestWindow;

// Two long sentences that have to wrap, so the card's width is checked as a range; the short body
// of the app dialog test gives an exact width instead.
const char* const kLongBody =
    "El cierre de turno cuenta el efectivo de la caja, compara lo contado con lo esperado y deja constancia de "
    "la diferencia. Revise los importes antes de confirmar: una vez cerrado, el turno no se puede reabrir.";

// Each action closes with its own number, so an outcome tells which one was pressed. The callbacks
// copy the handle because they run long after this function has returned. The list order is save,
// cancel, delete; the footer decides the order on screen.
std::vector<TarvexDialogAction> threeActions(const DialogHandle<int>& dialog) {
  return {
      {.label = "Guardar", .onPressed = [dialog] { dialog.close(1); }, .kind = TarvexDialogActionKind::primary,
       .icon = IconCodes::checkCircle, .name = "save"},
      {.label = "Cancelar", .onPressed = [dialog] { dialog.close(2); }, .kind = TarvexDialogActionKind::secondary,
       .icon = IconCodes::close, .name = "cancel"},
      {.label = "Eliminar", .onPressed = [dialog] { dialog.close(3); }, .kind = TarvexDialogActionKind::destructive,
       .icon = IconCodes::deleteOutline, .name = "delete"},
  };
}

// The label a footer button shows; null for an icon-only one.
Gtk::Label* buttonLabel(Gtk::Widget& root, const std::string& buttonName) {
  // Null also comes back when no such button exists, so a test expecting an icon-only button
  // should look the button up as well.
  Gtk::Widget* button = findByName(root, buttonName);
  return button != nullptr ? findAs<Gtk::Label>(*button, "kit-button-label") : nullptr;
}

// The task yields the number an action closed with, or nothing when the dialog is dismissed. The
// footer builder receives the handle, which ties the actions to this one dialog, and copies
// isDestructive because it may run after this call.
Task<std::optional<int>> openThreeActionDialog(Gtk::Widget& context, DialogSize size, bool isDestructive) {
  return showResponsiveDialog<int>(
      context, "Cerrar turno", [](const DialogHandle<int>&) { return dialogMessage(kLongBody); },
      std::string("Turno de la mañana"),
      [isDestructive](const DialogHandle<int>& dialog) { return makeDialogFooter(threeActions(dialog), isDestructive); },
      size);
}

// Only the locale and the theme are shared. Each test opens its dialogs over a page in its own
// window, waits for the layout and then finds the parts by name; followDialog turns the dialog's
// task into an outcome with `done` and `value`, so the test can go on acting while the dialog is
// open.
class ResponsiveDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The close button's tooltip and the binary dialog's default labels are expected in Spanish,
    // so the locale is set before a dialog is built.
    setDefaultLocaleName("es");
    installAppTheme(ThemeBrightness::light);
  }
  void TearDown() override { clearDefaultLocaleName(); }
};

TEST_F(ResponsiveDialogTest, TakesTheNarrowWindowsWidthAndTheSizesRangeOnAWideOne) {
  // The window is declared before the page, so the page is destroyed first, while its window still
  // exists.
  TestWindow window(500, 700);
  Gtk::Button page("page");
  window.show(page);
  auto outcome = followDialog(openThreeActionDialog(page, DialogSize::large, false));
  widgettest::waitForLayout(window.window());
  auto* frame = findByName(window.window(), "dialog-frame");
  ASSERT_NE(frame, nullptr);
  // 25 of the 500 pixels stay free, and halved in whole pixels they put the frame at x 12.
  EXPECT_EQ(frame->get_allocated_width(), 475);
  EXPECT_EQ(allocationInWindow(*frame).get_x(), 12);

  // The same dialog stays open through the resize, so it has to fit itself anew rather than keep
  // the size it opened with.
  window.resize(1200, 800);
  widgettest::waitForLayout(window.window());
  EXPECT_GE(frame->get_allocated_width(), 500);
  EXPECT_LE(frame->get_allocated_width(), 700);
  EXPECT_EQ(allocationInWindow(*frame).get_x(), (1200 - frame->get_allocated_width()) / 2);
  // A resize must not end the dialog.
  EXPECT_FALSE(outcome->done);
}

TEST_F(ResponsiveDialogTest, ATallBodyScrollsBetweenAHeaderAndFooterThatStay) {
  TestWindow window(800, 400);
  Gtk::Button page("page");
  window.show(page);
  // Sixty lines are far taller than the 400 pixel window, so the body can't show them all.
  std::string tall;
  for (int line = 0; line < 60; ++line)
    tall += "Línea " + std::to_string(line) + "\n";
  auto outcome = followDialog(showResponsiveDialog<int>(
      page, "Detalle", [&](const DialogHandle<int>&) { return dialogMessage(tall); }, std::nullopt,
      [](const DialogHandle<int>& dialog) { return makeDialogFooter(threeActions(dialog)); }));
  widgettest::waitForLayout(window.window());
  // The last layer is the topmost one, here the dialog's.
  Gtk::Widget* top = window.overlay().layers().back();
  auto* frame = findByName(*top, "dialog-frame");
  ASSERT_NE(frame, nullptr);
  // 24 pixels stay free above and below, so the frame stops at 352 however long the text is.
  EXPECT_EQ(frame->get_allocated_height(), 400 - 48);
  auto* title = findByName(*top, "dialog-title");
  auto* save = findByName(*top, "save");
  EXPECT_TRUE(widgettest::isShown(*title));
  EXPECT_GT(save->get_allocated_height(), 1);
  const auto saveBox = allocationInWindow(*save);
  // The footer button has to end above the lower margin, at 376 or higher; a body that pushed the
  // footer down would break this.
  EXPECT_LE(saveBox.get_y() + saveBox.get_height(), 400 - 24);
  auto* body = findByName(*top, "dialog-body");
  // The message keeps its full height inside a shorter body, which is what leaves something to
  // scroll.
  EXPECT_LT(body->get_allocated_height(), findByName(*top, "dialog-message")->get_allocated_height());
}

TEST_F(ResponsiveDialogTest, FooterShowsItsOrderOnScreenAndCollapsesToIconsWhenNarrow) {
  // The same list of actions goes through both orders, each in a fresh window.
  for (bool isDestructive : {false, true}) {
    TestWindow window(900, 600);
    Gtk::Button page("page");
    window.show(page);
    auto outcome = followDialog(openThreeActionDialog(page, DialogSize::large, isDestructive));
    widgettest::waitForLayout(window.window());
    const int save = allocationInWindow(*findByName(window.window(), "save")).get_x();
    const int cancel = allocationInWindow(*findByName(window.window(), "cancel")).get_x();
    const int remove = allocationInWindow(*findByName(window.window(), "delete")).get_x();
    // A destructive dialog shows the actions as listed: save, cancel, delete. Otherwise they run
    // the other way, with the primary one at the right end.
    if (isDestructive) {
      EXPECT_LT(save, cancel);
      EXPECT_LT(cancel, remove);
    } else {
      EXPECT_LT(remove, cancel);
      EXPECT_LT(cancel, save);
    }
    ASSERT_NE(buttonLabel(window.window(), "save"), nullptr);
    EXPECT_EQ(buttonLabel(window.window(), "save")->get_text(), "Guardar");

    // 560 is too narrow for three labelled buttons. All three lose their labels together, and the
    // tooltip takes over the text.
    window.resize(560, 600);
    widgettest::waitForLayout(window.window());
    for (const char* name : {"save", "cancel", "delete"})
      EXPECT_EQ(buttonLabel(window.window(), name), nullptr) << name;
    // Reading the tooltip also proves that the button is still there, which a null label alone
    // would not.
    EXPECT_EQ(findByName(window.window(), "save")->get_tooltip_text(), "Guardar");
    EXPECT_EQ(findByName(window.window(), "delete")->get_tooltip_text(), "Eliminar");
    // The collapse follows the width both ways, so widening the window brings the labels back.
    window.resize(900, 600);
    widgettest::waitForLayout(window.window());
    EXPECT_NE(buttonLabel(window.window(), "save"), nullptr);
  }
}

TEST_F(ResponsiveDialogTest, ASingleNarrowActionKeepsItsLabel) {
  TestWindow window(500, 600);
  Gtk::Button page("page");
  window.show(page);
  // At 500 the window is narrower than the 560 at which three actions collapse, yet a lone action
  // has room for its label.
  auto outcome = followDialog(showResponsiveDialog<int>(
      page, "Aviso", [](const DialogHandle<int>&) { return dialogMessage("Hecho."); }, std::nullopt,
      [](const DialogHandle<int>& dialog) {
        return makeDialogFooter({{.label = "Entendido", .onPressed = [dialog] { dialog.close(7); },
                                  .icon = IconCodes::checkCircle, .name = "ok"}});
      }));
  widgettest::waitForLayout(window.window());
  ASSERT_NE(buttonLabel(window.window(), "ok"), nullptr);
  EXPECT_TRUE(widgettest::isShown(*buttonLabel(window.window(), "ok")));
  // The whole way round: the click runs onPressed, which closes with 7, the task ends with that
  // value and the dialog's layer leaves the overlay.
  clickCentre(*findByName(window.window(), "ok"));
  ASSERT_TRUE(widgettest::runUntil([&] { return outcome->done; }));
  EXPECT_EQ(outcome->value, 7);
  EXPECT_TRUE(window.overlay().layers().empty());
}

TEST_F(ResponsiveDialogTest, BarrierCloseButtonAndEscapeCloseWithNoResult) {
  TestWindow window(800, 600);
  Gtk::Button page("page");
  window.show(page);
  // Each entry looks up its widget only when it runs, since no dialog exists yet while the list is
  // built.
  const std::vector<std::function<void()>> dismissals = {
      // The dialog lies over the barrier's middle: a tap on the dimmed corner.
      [&] { widgettest::clickAt(*findByName(window.window(), "dialog-barrier"), 8, 8); },
      [&] { clickCentre(*findByName(window.window(), "dialog-close")); },
      [&] { widgettest::pressKey(window.window(), GDK_KEY_Escape); },
  };
  for (const auto& dismiss : dismissals) {
    // Every way out gets a dialog of its own, as the one before has been closed.
    auto outcome = followDialog(openThreeActionDialog(page, DialogSize::medium, false));
    widgettest::waitForLayout(window.window());
    EXPECT_EQ(findByName(window.window(), "dialog-close")->get_tooltip_text(), "Cerrar");
    dismiss();
    ASSERT_TRUE(widgettest::runUntil([&] { return outcome->done; }));
    // No value sets a dismissal apart from the actions, which close with 1, 2 or 3.
    EXPECT_EQ(outcome->value, std::nullopt);
    EXPECT_TRUE(window.overlay().layers().empty());
  }
}

TEST_F(ResponsiveDialogTest, EscapeClosesOnlyTheTopDialogAndAnEmptyTitleShowsNoLine) {
  TestWindow window(800, 600);
  Gtk::Button page("page");
  window.show(page);
  auto below = followDialog(openThreeActionDialog(page, DialogSize::medium, false));
  // Opened second over the same page, so it stacks on the first. It passes neither a footer nor a
  // size.
  auto above = followDialog(showResponsiveDialog<int>(
      page, "", [](const DialogHandle<int>&) { return dialogMessage("Sin título"); }));
  widgettest::waitForLayout(window.window());
  // Both dialogs have a title widget of the same name, so the search has to start at the top layer
  // or it could find the lower one.
  Gtk::Widget* top = window.overlay().layers().back();
  // With an empty title the widget is still built but not shown.
  EXPECT_FALSE(widgettest::isShown(*findByName(*top, "dialog-title")));
  widgettest::pressKey(window.window(), GDK_KEY_Escape);
  ASSERT_TRUE(widgettest::runUntil([&] { return above->done; }));
  // Time for the lower dialog to close too, should one Escape have reached both; only then does
  // the check on it mean something.
  widgettest::waitForLayout(window.window());
  EXPECT_FALSE(below->done);
  EXPECT_EQ(window.overlay().layers().size(), 1u);
  // With the upper one gone, the next Escape goes to the dialog below.
  widgettest::pressKey(window.window(), GDK_KEY_Escape);
  ASSERT_TRUE(widgettest::runUntil([&] { return below->done; }));
}

TEST_F(ResponsiveDialogTest, BinaryDialogPutsCancelFirstAndHandsItsCallbacksTheDialog) {
  TestWindow window(800, 600);
  Gtk::Button page("page");
  window.show(page);
  int positives = 0;
  // The result isn't followed here: the callbacks are given the handle and do the closing
  // themselves. The button labels are left out, so the localized defaults are used.
  showBinaryDialog(page, {.title = "¿Eliminar?",
                          .message = "Se eliminará el producto.",
                          .onNegative = [](const DialogHandle<bool>& dialog) { dialog.close(); },
                          .onPositive =
                              [&](const DialogHandle<bool>& dialog) {
                                ++positives;
                                dialog.close(true);
                              },
                          .isDestructive = true});
  widgettest::waitForLayout(window.window());
  auto* negative = findByName(window.window(), "binary-negative");
  auto* positive = findByName(window.window(), "binary-positive");
  ASSERT_NE(negative, nullptr);
  // Cancel stays on the left even though the dialog is destructive.
  EXPECT_LT(allocationInWindow(*negative).get_x(), allocationInWindow(*positive).get_x());
  EXPECT_EQ(buttonLabel(window.window(), "binary-negative")->get_text(), "Cancelar");
  EXPECT_EQ(buttonLabel(window.window(), "binary-positive")->get_text(), "Aceptar");
  clickCentre(*positive);
  widgettest::waitForLayout(window.window());
  // One click gives one call, and the close inside the callback has emptied the overlay.
  EXPECT_EQ(positives, 1);
  EXPECT_TRUE(window.overlay().layers().empty());
}

TEST_F(ResponsiveDialogTest, LoadingAndDisabledActionsCannotBePressed) {
  TestWindow window(800, 600);
  Gtk::Button page("page");
  window.show(page);
  int presses = 0;
  auto outcome = followDialog(showResponsiveDialog<int>(
      page, "Guardando", [](const DialogHandle<int>&) { return dialogMessage("…"); }, std::nullopt,
      [&](const DialogHandle<int>&) {
        // Both buttons raise the same counter, so a single zero covers the loading and the
        // disabled one.
        return makeDialogFooter({{.label = "Guardar", .onPressed = [&] { ++presses; }, .loading = true, .name = "busy"},
                                 {.label = "Otro", .onPressed = [&] { ++presses; }, .disabled = true, .name = "off"}});
      }));
  widgettest::waitForLayout(window.window());
  clickCentre(*findByName(window.window(), "busy"));
  clickCentre(*findByName(window.window(), "off"));
  EXPECT_EQ(presses, 0);
}

TEST_F(ResponsiveDialogTest, AppDialogIsLargeOnAWideWindowAndSmallOnANarrowOne) {
  // Two widths, one result: the short body doesn't need more than 500, so the extra room of the
  // 1200 pixel window goes unused.
  for (const auto& [width, expected] : {std::pair{800, 500}, std::pair{1200, 500}}) {
    TestWindow window(width, 600);
    Gtk::Button page("page");
    window.show(page);
    showAppDialog(page, "Ayuda", [] { return dialogMessage("Corto."); });
    widgettest::waitForLayout(window.window());
    EXPECT_EQ(findByName(window.window(), "dialog-frame")->get_allocated_width(), expected) << width;
    // showAppDialog is given no footer builder, and no empty footer area is left in its place.
    EXPECT_EQ(findByName(window.window(), "dialog-footer-area"), nullptr);
  }
  // 599 falls on the narrow side, where the dialog turns small; the card's style class tells the
  // size.
  TestWindow narrow(599, 600);
  Gtk::Button page("page");
  narrow.show(page);
  showAppDialog(page, "Ayuda", [] { return dialogMessage("Corto."); });
  widgettest::waitForLayout(narrow.window());
  auto* card = findByName(narrow.window(), "dialog-card");
  EXPECT_TRUE(card->get_style_context()->has_class("small"));
}

// A form dialog of a name (Enter moves on), an amount and notes (Enter
// presses the primary action, which is enabled once the amount is given).
TEST_F(ResponsiveDialogTest, EnterInTheLastFieldPressesTheDefaultActionOnlyWhenItCanBePressed) {
  TestWindow window(900, 700);
  Gtk::Button page("page");
  window.show(page);
  // The test and the inputs share these controls. The amount starts with no value, unlike the
  // texts, which start empty.
  auto name = std::make_shared<FormControl<std::string>>(std::string());
  auto amount = std::make_shared<FormControl<double>>();
  auto code = std::make_shared<FormControl<std::string>>(std::string());
  int saves = 0;
  int deletes = 0;
  // Set when the footer builder runs, so it is used only after the layout wait below. The footer
  // is managed by its container, and the pointer holds as long as the dialog stays open.
  TarvexDialogFooter* footer = nullptr;
  auto outcome = followDialog(showResponsiveDialog<int>(
      page, "Ficha",
      [&](const DialogHandle<int>&) {
        auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
        body->pack_start(*Gtk::make_managed<TarvexTextInput>(
            name, TarvexTextInputOptions{.name = "name", .label = "Nombre", .action = TextInputAction::next}));
        body->pack_start(*Gtk::make_managed<TarvexNumberInput>(amount, TarvexNumberInputOptions{.name = "amount"}));
        body->pack_start(*Gtk::make_managed<TarvexTextInput>(code, TarvexTextInputOptions{.name = "code"}));
        return body;
      },
      std::nullopt,
      [&](const DialogHandle<int>&) {
        // The destructive action is listed first, so a default picked by position alone would
        // delete. Save starts out disabled.
        footer = Gtk::make_managed<TarvexDialogFooter>(std::vector<TarvexDialogAction>{
            {.label = "Eliminar", .onPressed = [&] { ++deletes; }, .kind = TarvexDialogActionKind::destructive,
             .name = "delete"},
            {.label = "Guardar", .onPressed = [&] { ++saves; }, .disabled = true, .name = "save"}});
        return footer;
      }));
  widgettest::waitForLayout(window.window());
  auto* nameEntry = findAs<Gtk::Entry>(window.window(), "name");
  nameEntry->grab_focus();
  widgettest::typeText(window.window(), "Ana");
  widgettest::pressKey(window.window(), GDK_KEY_Return);
  EXPECT_FALSE(nameEntry->has_focus()) << "Enter with `next` moves the focus on";
  EXPECT_EQ(saves, 0);

  findAs<Gtk::Entry>(window.window(), "amount")->grab_focus();
  // The focus is in the amount, whose Enter goes to the default action; disabled, that action
  // swallows no press into the counter.
  widgettest::pressKey(window.window(), GDK_KEY_Return);
  EXPECT_EQ(saves, 0) << "a disabled default is not pressed";
  // The test enables the action by name itself instead of entering an amount, so only the state of
  // the button changes between the two presses.
  footer->setActionDisabled("save", false);
  // The focus hasn't moved from the amount. The keypad's Enter has to count like Return.
  widgettest::pressKey(window.window(), GDK_KEY_KP_Enter);
  EXPECT_EQ(saves, 1) << "Enter in the amount";
  findAs<Gtk::Entry>(window.window(), "code")->grab_focus();
  widgettest::pressKey(window.window(), GDK_KEY_Return);
  EXPECT_EQ(saves, 2) << "Enter in the last field";
  EXPECT_EQ(deletes, 0) << "a destructive action is never the default";

  // Outside a dialog Enter in a field presses nothing.
  TestWindow plain(400, 200);
  // It shares the `code` control with a field in the dialog, but sits in another window.
  TarvexTextInput loose(code, TarvexTextInputOptions{.name = "loose"});
  plain.show(loose);
  findAs<Gtk::Entry>(loose, "loose")->grab_focus();
  widgettest::pressKey(plain.window(), GDK_KEY_Return);
  // The first dialog is still open with save enabled, so an unchanged count shows that Enter here
  // doesn't reach it.
  EXPECT_EQ(saves, 2);
}

// A question takes the keyboard: its default action has the focus, Tab goes
// round its own buttons and never to the page behind it, Enter answers it.
// A form starts in its first field, and Tab goes from field to field past
// the steppers and the help.
TEST_F(ResponsiveDialogTest, ADialogTakesTheKeyboardAndKeepsTabInside) {
  TestWindow window(800, 600);
  Gtk::Button page("page");
  window.show(page);
  // The page holds the focus first, so the dialog has to take it away.
  page.grab_focus();
  int positives = 0;
  showBinaryDialog(page, {.title = "¿Cerrar sesión?",
                          .message = "Se cerrará la sesión.",
                          .onNegative = [](const DialogHandle<bool>& dialog) { dialog.close(); },
                          .onPositive =
                              [&](const DialogHandle<bool>& dialog) {
                                ++positives;
                                dialog.close(true);
                              }});
  // The focus moves after the dialog is in place, hence the wait. It must land on the positive
  // button with no click or Tab.
  ASSERT_TRUE(widgettest::runUntil([&] {
    Gtk::Widget* focus = window.window().get_focus();
    return focus != nullptr && focus->get_name() == "binary-positive";
  }));
  Gtk::Widget* layer = window.overlay().layers().back();
  // Six Tabs are more than one round of the two answers, so the step from the last button back to
  // the first is taken too.
  for (int round = 0; round < 6; ++round) {
    widgettest::pressKey(window.window(), GDK_KEY_Tab);
    Gtk::Widget* focus = window.window().get_focus();
    ASSERT_TRUE(focus != nullptr && focus->is_ancestor(*layer)) << "round " << round;
  }
  // The Tabs may have left the focus on another button, and Enter presses the focused one.
  findByName(*layer, "binary-positive")->grab_focus();
  widgettest::pressKey(window.window(), GDK_KEY_Return);
  EXPECT_EQ(positives, 1);
  // The question has to be gone before the form opens, so that its layer and focus don't mix with
  // the form's.
  ASSERT_TRUE(widgettest::runUntil([&] { return window.overlay().layers().empty(); }));

  auto name = std::make_shared<FormControl<std::string>>(std::string());
  auto amount = std::make_shared<FormControl<double>>();
  auto outcome = followDialog(showResponsiveDialog<int>(page, "Ficha", [&](const DialogHandle<int>&) {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    auto* nameInput = Gtk::make_managed<TarvexTextInput>(name, TarvexTextInputOptions{.name = "name", .label = "Nombre"});
    // The help beside the name and the steppers of the amount lie around the two entries, and Tab
    // has to pass over them.
    body->pack_start(*fieldWithInfo(*nameInput, "Nombre", "Como figura en el ticket."));
    body->pack_start(*Gtk::make_managed<TarvexNumberInput>(amount, TarvexNumberInputOptions{.name = "amount"}));
    return body;
  }));
  // Nothing grabs the focus for the form; the first field must have it by itself.
  ASSERT_TRUE(widgettest::runUntil([&] { return findAs<Gtk::Entry>(window.window(), "name")->is_focus(); }));
  widgettest::typeText(window.window(), "Ana");
  widgettest::pressKey(window.window(), GDK_KEY_Tab);
  // The keys go to whatever holds the focus, so a Tab that stopped at the help or a stepper would
  // leave the amount without its 12.
  widgettest::typeText(window.window(), "12");
  EXPECT_EQ(name->value(), "Ana");
  EXPECT_EQ(amount->value(), 12.0) << "one Tab: the next field, not its help or steppers";
  // Escape closes the dialog even while a field is being edited.
  widgettest::pressKey(window.window(), GDK_KEY_Escape);
  ASSERT_TRUE(widgettest::runUntil([&] { return outcome->done; }));
}

TEST_F(ResponsiveDialogTest, NoRootOverlayMeansNoDialog) {
  // The button was never put in a window, so there is no overlay to hold a dialog. The task still
  // has to end, with no value, or a caller awaiting it would hang.
  Gtk::Button detached("detached");
  auto outcome = followDialog(openThreeActionDialog(detached, DialogSize::medium, false));
  ASSERT_TRUE(widgettest::runUntil([&] { return outcome->done; }));
  EXPECT_EQ(outcome->value, std::nullopt);
}

TEST_F(ResponsiveDialogTest, Screenshots) {
  {
    // Each block destroys its window at its end, so the two pictures share nothing.
    TestWindow window(1200, 800);
    Gtk::Button page("page");
    window.show(page);
    auto outcome = followDialog(openThreeActionDialog(page, DialogSize::medium, false));
    widgettest::waitForLayout(window.window());
    widgettest::saveScreenshot(window.window(), "dialog_wide.png");
    auto* frame = findByName(window.window(), "dialog-frame");
    ASSERT_NE(frame, nullptr);
    // The limits come from the geometry function itself, so this check follows a change of the
    // medium range.
    EXPECT_GE(frame->get_allocated_width(), dialogWidthRange(DialogSize::medium).min);
    EXPECT_LE(frame->get_allocated_width(), dialogWidthRange(DialogSize::medium).max) << "a medium card on a wide window";
    EXPECT_EQ(allocationInWindow(*frame).get_x(), (1200 - frame->get_allocated_width()) / 2) << "centred";
    for (const char* action : {"save", "cancel", "delete"}) EXPECT_NE(findByName(*frame, action), nullptr) << action;
  }
  {
    TestWindow window(420, 760);
    Gtk::Button page("page");
    window.show(page);
    auto outcome = followDialog(openThreeActionDialog(page, DialogSize::medium, false));
    widgettest::waitForLayout(window.window());
    widgettest::saveScreenshot(window.window(), "dialog_narrow.png");
    auto* frame = findByName(window.window(), "dialog-frame");
    ASSERT_NE(frame, nullptr);
    // The expected width is computed for this very window, 420 by 760; the check is that the
    // widgets apply what the geometry says.
    EXPECT_EQ(frame->get_allocated_width(), dialogFrame(420, 760, DialogSize::medium).maxWidth)
        << "a narrow window's width less its margins";
    // Halved in whole pixels, so an odd remainder leaves the extra pixel on the right.
    EXPECT_EQ(allocationInWindow(*frame).get_x(), (420 - frame->get_allocated_width()) / 2);
  }
}

}  // namespace
}  // namespace tarvex
