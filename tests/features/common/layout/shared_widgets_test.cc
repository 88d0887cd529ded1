// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <stdexcept>
#include <string>

#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "features/common/layout/buttons.h"
#include "features/common/layout/chips.h"
#include "features/common/layout/containers.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "features/support/widget_harness.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

using widgettest::allocationInWindow;
using widgettest::clickCentre;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::TestWindow;

class SharedWidgets : public ::testing::Test {
 protected:
  // Runs before each test, so the button heights and the picture below are taken with the light
  // theme and not with GTK's own style.
  void SetUp() override { installAppTheme(ThemeBrightness::light); }
};

// All four combinations of label and callback are tried. A label without a callback would give a
// button that does nothing, and a callback without a label a button with no text.
TEST_F(SharedWidgets, EmptyStateShowsItsButtonOnlyWithBothLabelAndCallback) {
  struct Case {
    const char* name;
    std::optional<std::string> label;
    bool withCallback;
    bool button;
  };
  for (const Case& c : {Case{"neither", std::nullopt, false, false}, Case{"label only", "Añadir", false, false},
                        Case{"callback only", std::nullopt, true, false}, Case{"both", "Añadir", true, true}}) {
    // Captured by reference by the callback, so it is declared before the widget that keeps that
    // callback.
    int presses = 0;
    // The nullptr branch becomes an empty std::function, which is how a missing callback reaches
    // the widget.
    EmptyState empty({.icon = IconCodes::add,
                      .title = "Sin productos",
                      .message = "Cree el primero",
                      .actionLabel = c.label,
                      .onAction = c.withCallback ? std::function<void()>([&] { ++presses; }) : nullptr});
    TestWindow window(480, 400);
    window.show(empty);
    Gtk::Widget* action = findByName(window.window(), "empty-state-action");
    // Without both parts the button is not in the tree at all, so the search gives null. The click
    // below is therefore only made where a button exists.
    EXPECT_EQ(action != nullptr, c.button) << c.name;
    if (action != nullptr) {
      clickCentre(*action);
      EXPECT_EQ(presses, 1);
    }
  }
}

TEST_F(SharedWidgets, ErrorStateShowsTheApplicationExceptionsOwnMessageAndRetries) {
  int retries = 0;
  // The error travels as an exception pointer, which keeps its real type. That type decides the
  // text: an AppException shows its own message, any other error the general one.
  ErrorState failure(std::make_exception_ptr(AppException::noOpenWorkingTurn()), "No se pudo cargar",
                     [&] { ++retries; });
  TestWindow window(480, 400);
  window.show(failure);
  auto* message = dynamic_cast<Gtk::Label*>(findByName(window.window(), "error-state-message"));
  ASSERT_NE(message, nullptr);
  // Compared with the message of a fresh exception and not with a fixed text, so the test holds in
  // any language.
  EXPECT_EQ(message->get_text(), AppException::noOpenWorkingTurn().message());
  auto* retry = findByName(window.window(), "error-state-retry");
  ASSERT_NE(retry, nullptr);
  clickCentre(*retry);
  EXPECT_EQ(retries, 1);

  // No callback is given here, so the retry button must be missing, as checked at the end.
  ErrorState plain(std::make_exception_ptr(std::runtime_error("disk full")), "Error");
  TestWindow second(480, 400);
  second.show(plain);
  // Any other error reads as the friendly catch-all, never its technical text.
  EXPECT_EQ(dynamic_cast<Gtk::Label*>(findByName(second.window(), "error-state-message"))->get_text(),
            std::string(currentL10n()->errorUnexpected()));
  EXPECT_EQ(findByName(second.window(), "error-state-retry"), nullptr);
}

// Small is 32 pixels high, large 48. The delete button is asked to be small as well but comes out
// at 40, so its size option has no effect on the height.
TEST_F(SharedWidgets, DeleteButtonIsMediumWhateverSizeIsAsked) {
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL, 8);
  TarvexDeleteButton remove({.size = KitButtonSize::small, .icon = IconCodes::deleteOutline, .label = "Eliminar"});
  remove.set_name("delete");
  TarvexPrimaryButton save({.size = KitButtonSize::small, .label = "Guardar"});
  save.set_name("save");
  TarvexPrimaryButton large({.size = KitButtonSize::large, .width = KitButtonWidth::expand, .label = "Cobrar"});
  large.set_name("large");
  column.pack_start(remove, Gtk::PACK_SHRINK);
  column.pack_start(save, Gtk::PACK_SHRINK);
  column.pack_start(large, Gtk::PACK_SHRINK);
  TestWindow window(400, 300);
  window.show(column);
  EXPECT_EQ(allocationInWindow(remove).get_height(), 40);
  EXPECT_EQ(allocationInWindow(save).get_height(), 32);
  EXPECT_EQ(allocationInWindow(large).get_height(), 48);
  // The expanding button takes the whole width of the 400 pixel window.
  EXPECT_EQ(allocationInWindow(large).get_width(), 400);
}

TEST_F(SharedWidgets, LoadingAndDisabledButtonsIgnorePresses) {
  int presses = 0;
  // Starts loading with its callback already connected, so the ignored first press shows that the
  // state blocks it and not a missing callback.
  TarvexPrimaryButton button({.loading = true, .label = "Guardar"}, [&] { ++presses; });
  button.set_name("button");
  TestWindow window(300, 200);
  window.show(button);
  clickCentre(button);
  EXPECT_EQ(presses, 0);
  // The same button works again once loading ends: presses goes 0, 1, and stays 1 after it is
  // disabled.
  button.setLoading(false);
  clickCentre(button);
  EXPECT_EQ(presses, 1);
  button.setDisabled(true);
  clickCentre(button);
  EXPECT_EQ(presses, 1);
}

TEST_F(SharedWidgets, FloatingButtonShowsItsLabelFromSixHundredPixels) {
  // The two widths on either side of the limit: 599 shows the icon alone and 600 the label too.
  for (const auto& [width, labelled] : {std::pair{599, false}, std::pair{600, true}}) {
    int presses = 0;
    Gtk::Box column(Gtk::ORIENTATION_VERTICAL, 0);
    ResponsiveFloatingButton fab(IconCodes::add, "Nuevo producto", [&] { ++presses; });
    fab.set_name("fab");
    // Packed to expand, so the button is given the room of the whole window, whose width is what
    // changes between the two cases.
    column.pack_start(fab, Gtk::PACK_EXPAND_WIDGET);
    TestWindow window(width, 400);
    window.show(column);
    // The label may change only after the layout, so the loop is run until it has. A wait that
    // runs out is not checked here; the expectation on the label below then fails and names the
    // width.
    widgettest::runUntil([&] { return fab.isExtended() == labelled; });
    widgettest::pump();
    EXPECT_EQ(isShown(*findByName(window.window(), "fab-label")), labelled) << width;
    // The press must work in both forms, with and without the label.
    clickCentre(fab);
    EXPECT_EQ(presses, 1);
  }
}

TEST_F(SharedWidgets, AChipNeedsALabelOrLabelContent) {
  // Neither text nor a widget is given, so there would be nothing to show, and the constructor
  // throws.
  EXPECT_THROW(TarvexChip({}), std::invalid_argument);
  // The label is fine here, so the throw comes from the colour: it must be a name, not a piece of
  // CSS.
  EXPECT_THROW(TarvexChip({.label = "x", .foreground = "text_success; } * { color: red"}), std::invalid_argument);
  // A widget in place of the text is enough. It is managed, so the chip that takes it in also
  // frees it.
  TarvexChip content({.labelContent = Gtk::make_managed<Gtk::Label>("3")});
  EXPECT_EQ(content.get_children().size(), 1u);
}

// Has no expectations of its own: it lays out the shared widgets on one page and saves the
// picture.
TEST_F(SharedWidgets, Screenshot) {
  // Needed for the texts the widgets supply themselves, such as the message of the exception
  // below. The others are passed in Spanish already.
  setDefaultLocaleName("es");
  Gtk::Box page(Gtk::ORIENTATION_VERTICAL, 16);
  page.set_margin_start(16);
  page.set_margin_end(16);
  page.set_margin_top(16);
  Gtk::Box states(Gtk::ORIENTATION_HORIZONTAL, 16);
  // Gives the three states equal widths, whatever the length of their texts.
  states.set_homogeneous(true);
  EmptyState empty({.icon = IconCodes::add,
                    .title = "Aún no hay productos",
                    .message = "Los productos que cree aparecerán aquí",
                    .actionLabel = "Nuevo producto",
                    .onAction = [] {}});
  // The callback does nothing, but it has to be there for the retry button to appear in the
  // picture.
  ErrorState failure(std::make_exception_ptr(AppException::unauthorized()), "No se pudo cargar la lista", [] {});
  EmptyInfo info({.icon = IconCodes::infoOutline, .text = "Sin movimientos en el periodo"});
  states.pack_start(empty);
  states.pack_start(failure);
  states.pack_start(info);
  page.pack_start(states, Gtk::PACK_EXPAND_WIDGET);

  Gtk::Box row(Gtk::ORIENTATION_HORIZONTAL, 12);
  TarvexChip paid({.label = "Pagada", .foreground = "text_success", .background = "surface_container_high",
                   .icon = IconCodes::checkCircle});
  TarvexChip pending({.label = "Pendiente", .foreground = "warning_amber", .background = "surface_container_high"});
  TarvexFilterChip selected("Hoy", true, [] {});
  TarvexFilterChip other("Esta semana", false, [] {});
  TarvexPrimaryButton save({.icon = IconCodes::add, .label = "Guardar"});
  TarvexDeleteButton remove({.size = KitButtonSize::small, .icon = IconCodes::deleteOutline, .label = "Eliminar"});
  TarvexPrimaryButton busy({.loading = true, .label = "Guardando"});
  // The list type is spelled out because the addresses have different types, from which no common
  // element type could be deduced.
  for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{&paid, &pending, &selected, &other, &save, &remove, &busy})
    row.pack_start(*w, Gtk::PACK_SHRINK);
  page.pack_start(row, Gtk::PACK_SHRINK);

  Gtk::Box cards(Gtk::ORIENTATION_HORIZONTAL, 16);
  SectionLabel heading(IconCodes::info, "Datos del negocio");
  Gtk::Label inner("Contenido con borde");
  // Takes the label by reference, so the label is a local declared before its container. The card
  // below is built the same way.
  TarvexOutlinerContainer outlined(inner);
  Gtk::Label cardText("Tarjeta");
  cardText.set_margin_start(12);
  cardText.set_margin_end(12);
  cardText.set_margin_top(12);
  cardText.set_margin_bottom(12);
  TarvexContainer card(cardText);
  cards.pack_start(heading, Gtk::PACK_SHRINK);
  cards.pack_start(outlined, Gtk::PACK_SHRINK);
  cards.pack_start(card, Gtk::PACK_SHRINK);
  page.pack_start(cards, Gtk::PACK_SHRINK);

  // The page is the main child and the floating button lies over it, so the button takes no room
  // from the rows. Its margins keep it 16 pixels off the edges.
  Gtk::Overlay layered;
  layered.add(page);
  ResponsiveFloatingButton fab(IconCodes::add, "Nuevo producto", [] {});
  fab.set_margin_end(16);
  fab.set_margin_bottom(16);
  layered.add_overlay(fab);

  TestWindow window(1100, 620);
  window.show(layered);
  // At 1100 pixels the button is past its limit of 600, so the picture waits for the form with the
  // label. The pump after it lets the remaining layout and drawing finish.
  widgettest::runUntil([&] { return fab.isExtended(); });
  widgettest::pump();
  widgettest::saveScreenshot(window.window(), "empty_and_error_states.png");
  // The language is set for the whole process, so it is put back for the tests that run after this
  // one.
  clearDefaultLocaleName();
}

}  // namespace
}  // namespace tarvex
