// SPDX-License-Identifier: MIT
// A click handed to a widget's window inside this process, not through the X
// server: the window stack does not decide who gets it. Kept only for the one
// control the display's pointer does not yet drive as it expects
// (in_process_pointer.h); every other test uses the display's pointer.
#include "features/support/in_process_pointer.h"

#include <gtkmm/widget.h>

#include "features/support/widget_harness.h"
#include "features/support/x_input.h"

namespace tarvex::widgettest::inprocess {
namespace {

// The window that receives a widget's pointer events (its own input window
// when it has one, else the one it draws on) and the offset of the widget's
// origin in it. Every event of one gesture goes to the window of its press,
// as under the pointer's grab.
struct EventTarget {
  GdkWindow* window = nullptr;
  double offsetX = 0;
  double offsetY = 0;
};

EventTarget targetOf(Gtk::Widget& widget) {
  GtkWidget* raw = GTK_WIDGET(widget.gobj());
  GdkWindow* drawn = gtk_widget_get_window(raw);
  for (GList* child = gdk_window_peek_children(drawn); child != nullptr; child = child->next) {
    gpointer owner = nullptr;
    gdk_window_get_user_data(GDK_WINDOW(child->data), &owner);
    if (owner == raw && gdk_window_is_visible(GDK_WINDOW(child->data))) return {GDK_WINDOW(child->data), 0, 0};
  }
  EventTarget target{drawn, 0, 0};
  if (!gtk_widget_get_has_window(raw)) {
    GtkAllocation allocation;
    gtk_widget_get_allocation(raw, &allocation);
    target.offsetX = allocation.x;
    target.offsetY = allocation.y;
  }
  return target;
}

ScreenPoint originOf(const EventTarget& target) {
  ScreenPoint origin;
  gdk_window_get_origin(target.window, &origin.x, &origin.y);
  return origin;
}

// A press or release at (x, y) in the widget's own coordinates.
void sendButtonEvent(const EventTarget& target, GdkEventType type, double x, double y) {
  GdkEvent* event = gdk_event_new(type);
  const ScreenPoint origin = originOf(target);
  x += target.offsetX;
  y += target.offsetY;
  event->button.window = GDK_WINDOW(g_object_ref(target.window));
  event->button.send_event = TRUE;
  event->button.time = GDK_CURRENT_TIME;
  event->button.x = x;
  event->button.y = y;
  event->button.x_root = origin.x + x;
  event->button.y_root = origin.y + y;
  event->button.button = 1;
  event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(target.window)));
  gdk_event_set_device(event, pointer);
  gdk_event_set_source_device(event, pointer);
  gtk_main_do_event(event);
  gdk_event_free(event);
}

}  // namespace

void click(Gtk::Widget& widget) {
  const EventTarget target = targetOf(widget);
  const double x = widget.get_allocated_width() / 2.0;
  const double y = widget.get_allocated_height() / 2.0;
  sendButtonEvent(target, GDK_BUTTON_PRESS, x, y);
  sendButtonEvent(target, GDK_BUTTON_RELEASE, x, y);
  pump();
}

}  // namespace tarvex::widgettest::inprocess
