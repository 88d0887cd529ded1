// SPDX-License-Identifier: MIT
#include "features/support/display_pointer.h"

#include <gtest/gtest.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include "features/support/frame_wait.h"
#include "features/support/widget_harness.h"

namespace tarvex::widgettest {

bool awaitPlaceOnScreen(Gtk::Widget& widget) {
  // A person waits for the widget to be drawn; one that goes away meanwhile
  // is not clicked.
  GtkWidget* target = GTK_WIDGET(g_object_ref(widget.gobj()));
  const auto placed = [target] {
    return gtk_widget_get_allocated_width(target) > 1 && gtk_widget_get_allocated_height(target) > 1;
  };
  bool present = true;
  if (!gtk_widget_get_mapped(target)) {
    present = false;
    ADD_FAILURE() << "\"" << gtk_widget_get_name(target) << "\" is not on the screen: the pointer cannot reach it";
  } else if (!placed()) {
    runUntil([&] { return placed() || !gtk_widget_get_mapped(target); });
    present = gtk_widget_get_mapped(target);
    // Mapped and never laid out: the click would land nowhere and the test
    // would go on as if it had been made.
    if (present && !placed()) {
      ADD_FAILURE() << "\"" << gtk_widget_get_name(target) << "\" is shown but never laid out";
      present = false;
    }
  }
  g_object_unref(target);
  return present;
}

namespace {

// The top-level window under the display's pointer, of this process; nullptr
// over none of its windows.
GtkWindow* windowUnderPointer() {
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  GdkWindow* under = gdk_device_get_window_at_position(pointer, nullptr, nullptr);
  if (under == nullptr) return nullptr;
  gpointer owner = nullptr;
  gdk_window_get_user_data(gdk_window_get_toplevel(under), &owner);
  return owner != nullptr && GTK_IS_WINDOW(owner) ? GTK_WINDOW(owner) : nullptr;
}

}  // namespace

void bringWindowOver(Gtk::Widget& widget) {
  GtkWidget* own = gtk_widget_get_toplevel(widget.gobj());
  GtkWindow* over = windowUnderPointer();
  if (over == nullptr || GTK_WIDGET(over) == own || !GTK_IS_WINDOW(own)) return;
  // Another device's window: a plain top-level, owned by no window.
  if (gtk_window_get_window_type(over) != GTK_WINDOW_TOPLEVEL || gtk_window_get_transient_for(over) != nullptr ||
      gtk_window_get_transient_for(GTK_WINDOW(own)) == over)
    return;
  gdk_window_raise(gtk_widget_get_window(own));
  XInput input;
  input.sync();
  pump();
}

void focusWindowOf(Gtk::Widget& widget) {
  GtkWidget* own = gtk_widget_get_toplevel(widget.gobj());
  if (!GTK_IS_WINDOW(own) || gtk_window_get_window_type(GTK_WINDOW(own)) != GTK_WINDOW_TOPLEVEL ||
      !gtk_widget_get_mapped(own) || gtk_window_is_active(GTK_WINDOW(own)))
    return;
  gdk_window_focus(gtk_widget_get_window(own), GDK_CURRENT_TIME);
  XInput input;
  input.sync();
  GtkWidget* window = GTK_WIDGET(g_object_ref(own));
  runUntil([window] { return !gtk_widget_get_mapped(window) || gtk_window_is_active(GTK_WINDOW(window)); });
  g_object_unref(window);
}

void DisplayPointer::handled() {
  input_.sync();
  pump();
}

void DisplayPointer::moveTo(ScreenPoint point) {
  input_.moveTo(point);
  handled();
}

void DisplayPointer::button(unsigned button, bool down) {
  input_.button(button, down);
  handled();
}

void DisplayPointer::wheel(bool up) {
  // The server's buttons 4 and 5 are the wheel's steps up and down.
  const unsigned step = up ? 4 : 5;
  input_.button(step, true);
  input_.button(step, false);
  handled();
}

void DisplayPointer::park() {
  const ScreenPoint size = input_.screenSize();
  moveTo({size.x - 1, size.y - 1});
}

namespace {

// The widget's centre lies in the part of it that is shown.
bool centreInView(Gtk::Widget& widget) {
  const Gdk::Rectangle box = allocationInWindow(widget);
  const Gdk::Rectangle part = visibleInWindow(widget);
  const int x = box.get_x() + box.get_width() / 2;
  const int y = box.get_y() + box.get_height() / 2;
  return x >= part.get_x() && x < part.get_x() + part.get_width() && y >= part.get_y() &&
         y < part.get_y() + part.get_height();
}

}  // namespace

bool scrollIntoView(Gtk::Widget& widget) {
  if (centreInView(widget)) return true;
  Gtk::ScrolledWindow* scroller = nullptr;
  for (Gtk::Widget* at = widget.get_parent(); at != nullptr && scroller == nullptr; at = at->get_parent())
    scroller = dynamic_cast<Gtk::ScrolledWindow*>(at);
  // Outside any scrolled area (a popup's own window): the click tells.
  if (scroller == nullptr) return true;
  GtkWidget* target = GTK_WIDGET(g_object_ref(widget.gobj()));
  DisplayPointer pointer;
  pointer.moveTo(screenCentreOf(GTK_WIDGET(scroller->gobj())));
  // Each step moves the view or reaches its end: a list is only so long.
  bool shown = true;
  while (gtk_widget_get_mapped(target) && !centreInView(widget)) {
    const double before = scroller->get_vadjustment()->get_value();
    const Gdk::Rectangle box = allocationInWindow(widget);
    const Gdk::Rectangle view = visibleInWindow(*scroller);
    pointer.wheel(box.get_y() < view.get_y());
    waitForLayout(*dynamic_cast<Gtk::Window*>(widget.get_toplevel()), 1);
    if (scroller->get_vadjustment()->get_value() == before) {
      shown = centreInView(widget);
      break;
    }
  }
  pointer.park();
  g_object_unref(target);
  if (!shown) ADD_FAILURE() << "\"" << widget.get_name() << "\" cannot be scrolled into view";
  return shown;
}

void clickWithDisplayPointer(Gtk::Widget& widget, unsigned button, int count) {
  if (!awaitPlaceOnScreen(widget) || !scrollIntoView(widget)) return;
  DisplayPointer pointer;
  ScreenPoint at = screenCentreOf(widget.gobj());
  pointer.moveTo(at);
  bringWindowOver(widget);
  focusWindowOf(widget);
  // A panel that slides in moves the widget while the pointer travels: a
  // user's hand follows it until it holds still under the pointer (a few
  // frames; one that never rests is clicked where it last was).
  const auto moved = [&] {
    const ScreenPoint now = screenCentreOf(widget.gobj());
    return now.x != at.x || now.y != at.y;
  };
  for (int frame = 0; frame < 120 && moved(); ++frame) {
    waitForLayout(*dynamic_cast<Gtk::Window*>(widget.get_toplevel()), 1);
    at = screenCentreOf(widget.gobj());
    pointer.moveTo(at);
  }
  for (int click = 0; click < count; ++click) {
    pointer.button(button, true);
    pointer.button(button, false);
  }
  pointer.park();
}

}  // namespace tarvex::widgettest
