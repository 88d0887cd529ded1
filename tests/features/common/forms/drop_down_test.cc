// SPDX-License-Identifier: MIT
// Drop-downs: the wheel never changes a choice, focused or not, and their
// lists are readable in both brightnesses.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/togglebutton.h>

#include <cmath>

#include "features/common/forms/drop_down_wheel.h"
#include "features/common/theme/component_css.h"
#include "features/support/frame_wait.h"
#include "features/support/pointer_gestures.h"
#include "features/support/widget_harness.h"

namespace tarvex {
namespace {

using widgettest::runUntil;
using widgettest::TestWindow;

// The toolkit's own button inside a drop-down, which receives the pointer's events.
GtkWidget* internalButton(GtkWidget* widget) {
  // Searches depth first: the widget itself, then its children. A widget that is neither a toggle
  // button nor a container ends that branch with null.
  if (GTK_IS_TOGGLE_BUTTON(widget)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkWidget* found = nullptr;
  // GTK takes a plain function pointer, so the lambda cannot capture; the place for the result
  // travels through the data pointer instead.
  struct Search {
    GtkWidget** found;
  } search{&found};
  // forall also visits the internal children that a container builds for itself, which foreach
  // would pass over. The combo box's button is one of these.
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer data) {
        auto* s = static_cast<Search*>(data);
        // Once a button is found the remaining siblings are skipped, so the first match wins.
        if (*s->found == nullptr) *s->found = internalButton(child);
      },
      &search);
  return found;
}

// The wrapper belongs to the button, which the combo box owns; the caller must not delete it.
Gtk::Widget* internalButton(Gtk::ComboBox& combo) {
  GtkWidget* button = internalButton(GTK_WIDGET(combo.gobj()));
  return button != nullptr ? Glib::wrap(button) : nullptr;
}

Gtk::ComboBoxText* newDropDown() {
  auto* combo = Gtk::make_managed<Gtk::ComboBoxText>();
  for (const char* item : {"58 mm", "80 mm", "A4"}) combo->append(item);
  // The middle of the three items, so a wheel step in either direction would have a neighbour to
  // move to and would show up as a changed row.
  combo->set_active(1);
  return combo;
}

TEST(DropDownWheelTest, TheWheelScrollsThePageOverADropDownFocusedOrNotAndNeverChangesIt) {
  installAppTheme(ThemeBrightness::light);
  installDropDownWheelRule();
  installDropDownWheelRule();  // once is enough; a second call changes nothing
  TestWindow window(400, 300);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* other = newDropDown();
  auto* combo = newDropDown();
  page->pack_start(*other, Gtk::PACK_SHRINK);
  page->pack_start(*combo, Gtk::PACK_SHRINK);
  auto* filler = Gtk::make_managed<Gtk::Label>("");
  // Far taller than the 300 pixel window, so the page has somewhere to scroll.
  filler->set_size_request(-1, 2000);
  page->pack_start(*filler, Gtk::PACK_SHRINK);
  scroller->add(*page);
  window.show(*scroller);
  Gtk::Widget* button = internalButton(*combo);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(internalButton(*other), nullptr);
  // Gives the focus to the first drop-down, so that the notch below meets one without focus.
  internalButton(*other)->grab_focus();  // the focus is elsewhere
  const double before = scroller->get_vadjustment()->get_value();
  widgettest::scrollWheel(*button, false);
  EXPECT_EQ(combo->get_active_row_number(), 1) << "the choice stays";
  EXPECT_TRUE(runUntil([&] { return scroller->get_vadjustment()->get_value() > before; })) << "the page scrolls";

  // Just used: the focus is the drop-down's own, and a notch still leaves it.
  button->grab_focus();
  const double scrolled = scroller->get_vadjustment()->get_value();
  widgettest::scrollWheel(*button, false);
  EXPECT_EQ(combo->get_active_row_number(), 1) << "a focused drop-down keeps its choice";
  EXPECT_TRUE(runUntil([&] { return scroller->get_vadjustment()->get_value() > scrolled; })) << "the page scrolls";
}

// Relative luminance as WCAG defines it: each sRGB channel is made linear and then weighted by how
// bright it looks. Black gives 0 and white 1.
double luminance(const Gdk::RGBA& colour) {
  auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(colour.get_red()) + 0.7152 * channel(colour.get_green()) +
         0.0722 * channel(colour.get_blue());
}

// The WCAG contrast ratio, with the lighter colour on top whatever the order of the arguments.
// Equal colours give 1; black and white give 1.05 / 0.05 = 21.
double contrast(const Gdk::RGBA& a, const Gdk::RGBA& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Gdk::RGBA backgroundOf(Gtk::Widget& widget) {
  GdkRGBA* colour = nullptr;
  auto context = widget.get_style_context();
  gtk_style_context_get(context->gobj(), gtk_style_context_get_state(context->gobj()), "background-color", &colour,
                        nullptr);
  // GTK hands over a newly allocated colour. Gdk::RGBA copies it, so the original must be freed
  // here.
  Gdk::RGBA result(colour);
  gdk_rgba_free(colour);
  return result;
}

TEST(DropDownWheelTest, AnOpenListIsReadableInTheDarkAndTheLightTheme) {
  for (ThemeBrightness brightness : {ThemeBrightness::dark, ThemeBrightness::light}) {
    installAppTheme(brightness);
    TestWindow window(400, 300);
    auto* combo = newDropDown();
    combo->set_valign(Gtk::ALIGN_START);
    window.show(*combo);
    combo->popup();
    Gtk::Menu* menu = nullptr;
    ASSERT_TRUE(runUntil([&] {
      // The open list lives in a toplevel window of its own, not below the combo box, so it is
      // looked for among the visible toplevels.
      for (Gtk::Window* top : Gtk::Window::list_toplevels())
        if (top->get_visible())
          if (auto* found = dynamic_cast<Gtk::Menu*>(top->get_child())) menu = found;
      return menu != nullptr;
    }));
    const Gdk::RGBA background = backgroundOf(*menu);
    // The contrast formula ignores alpha, so its result holds only for an opaque background.
    EXPECT_GT(background.get_alpha(), 0.99);
    int items = 0;
    for (Gtk::Widget* child : menu->get_children()) {
      // Each item draws its text in its cell's colour.
      auto* item = dynamic_cast<Gtk::MenuItem*>(child);
      Gtk::Widget* cell = item != nullptr ? item->get_child() : nullptr;
      if (cell == nullptr) continue;
      ++items;
      const Gdk::RGBA text = cell->get_style_context()->get_color(cell->get_style_context()->get_state());
      // 4.5 is the WCAG AA minimum for text of normal size.
      EXPECT_GE(contrast(text, background), 4.5) << (brightness == ThemeBrightness::dark ? "dark" : "light");
    }
    // Children without a cell are skipped above, so the count makes sure that all three items were
    // really measured.
    EXPECT_EQ(items, 3);
    if (brightness == ThemeBrightness::dark) {
      widgettest::waitForLayout(window.window());
      for (Gtk::Window* top : Gtk::Window::list_toplevels())
        if (top->get_visible() && top->get_child() == menu) widgettest::saveScreenshot(*top, "drop_down_dark.png");
    }
    // Closes the list and lets GTK handle that before the window goes away at the end of the pass.
    combo->popdown();
    widgettest::pump();
  }
  // The theme outlasts the test, so the light one is put back for those that follow.
  installAppTheme(ThemeBrightness::light);
}

}  // namespace
}  // namespace tarvex
