// SPDX-License-Identifier: MIT
// Every synthesized pointer event of the widget tests: buttons, motions and
// wheel steps sent to the widget's input window as the display would deliver
// them (pointer_buttons.h, pointer_drag.h, pointer_gestures.h).
#include <optional>

#include <gtkmm/widget.h>

#include "features/support/pointer_buttons.h"
#include "features/support/pointer_drag.h"
#include "features/support/pointer_gestures.h"
#include "features/support/widget_harness.h"
#include "features/support/x_input.h"

namespace tarvex::widgettest {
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

guint buttonMask(unsigned button) { return button == 3 ? GDK_BUTTON3_MASK : GDK_BUTTON1_MASK; }

ScreenPoint originOf(const EventTarget& target) {
  ScreenPoint origin;
  gdk_window_get_origin(target.window, &origin.x, &origin.y);
  return origin;
}

// A press, release or motion at (x, y) in the widget's own coordinates at the
// time of `anchor`: a gesture's points stay where they were on the screen
// even when the widget moves under the pointer (a resize handle that follows
// its column), as a real pointer's would.
void sendPointerEvent(const EventTarget& target, GdkEventType type, double x, double y, unsigned button,
                      std::optional<ScreenPoint> anchor = std::nullopt) {
  GdkEvent* event = gdk_event_new(type);
  const ScreenPoint origin = originOf(target);
  const ScreenPoint from = anchor.value_or(origin);
  const int originX = origin.x;
  const int originY = origin.y;
  x += target.offsetX + (from.x - origin.x);
  y += target.offsetY + (from.y - origin.y);
  if (type == GDK_MOTION_NOTIFY) {
    event->motion.window = GDK_WINDOW(g_object_ref(target.window));
    event->motion.send_event = TRUE;
    event->motion.time = GDK_CURRENT_TIME;
    event->motion.x = x;
    event->motion.y = y;
    event->motion.x_root = originX + x;
    event->motion.y_root = originY + y;
    event->motion.state = buttonMask(button);
  } else {
    event->button.window = GDK_WINDOW(g_object_ref(target.window));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = x;
    event->button.y = y;
    event->button.x_root = originX + x;
    event->button.y_root = originY + y;
    event->button.button = button;
    event->button.state = type == GDK_BUTTON_RELEASE ? buttonMask(button) : 0;
  }
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(target.window)));
  gdk_event_set_device(event, pointer);
  gdk_event_set_source_device(event, pointer);
  gtk_main_do_event(event);
  gdk_event_free(event);
}

}  // namespace

void clickButtonAtCentre(Gtk::Widget& widget, unsigned button) {
  const EventTarget target = targetOf(widget);
  const double x = widget.get_allocated_width() / 2.0;
  const double y = widget.get_allocated_height() / 2.0;
  sendPointerEvent(target, GDK_BUTTON_PRESS, x, y, button);
  sendPointerEvent(target, GDK_BUTTON_RELEASE, x, y, button);
  pump();
}

void dragHorizontally(Gtk::Widget& widget, double dx, int steps) {
  const double x = widget.get_allocated_width() / 2.0;
  const double y = widget.get_allocated_height() / 2.0;
  std::vector<DragPoint> points{{x, y}};
  for (int step = 1; step <= steps; ++step) points.push_back({x + dx * step / steps, y});
  dragAcross(widget, points);
}

void dragFrom(Gtk::Widget& widget, double x, double y, double dx, int steps) {
  std::vector<DragPoint> points{{x, y}};
  for (int step = 1; step <= steps; ++step) points.push_back({x + dx * step / steps, y});
  dragAcross(widget, points);
}

void dragAcross(Gtk::Widget& widget, const std::vector<DragPoint>& points) {
  if (points.empty()) return;
  const EventTarget target = targetOf(widget);
  const ScreenPoint anchor = originOf(target);
  sendPointerEvent(target, GDK_BUTTON_PRESS, points.front().x, points.front().y, 1, anchor);
  for (std::size_t i = 1; i < points.size(); ++i) {
    sendPointerEvent(target, GDK_MOTION_NOTIFY, points[i].x, points[i].y, 1, anchor);
    pump();
  }
  sendPointerEvent(target, GDK_BUTTON_RELEASE, points.back().x, points.back().y, 1, anchor);
  pump();
}

void scrollWheel(Gtk::Widget& widget, bool up) {
  const EventTarget target = targetOf(widget);
  GdkEvent* event = gdk_event_new(GDK_SCROLL);
  event->scroll.window = GDK_WINDOW(g_object_ref(target.window));
  event->scroll.send_event = TRUE;
  event->scroll.time = GDK_CURRENT_TIME;
  event->scroll.x = target.offsetX + widget.get_allocated_width() / 2.0;
  event->scroll.y = target.offsetY + widget.get_allocated_height() / 2.0;
  event->scroll.direction = up ? GDK_SCROLL_UP : GDK_SCROLL_DOWN;
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(target.window)));
  gdk_event_set_device(event, pointer);
  gdk_event_set_source_device(event, pointer);
  gtk_main_do_event(event);
  gdk_event_free(event);
  pump();
}

void doubleClick(Gtk::Widget& widget) {
  const EventTarget target = targetOf(widget);
  const double x = widget.get_allocated_width() / 2.0;
  const double y = widget.get_allocated_height() / 2.0;
  for (int click = 0; click < 2; ++click) {
    sendPointerEvent(target, GDK_BUTTON_PRESS, x, y, 1);
    sendPointerEvent(target, GDK_BUTTON_RELEASE, x, y, 1);
  }
  pump();
}

PointerDrag::PointerDrag(Gtk::Widget& from) : from_(from) {
  x_ = from.get_allocated_width() / 2.0;
  y_ = from.get_allocated_height() / 2.0;
  sendPointerEvent(targetOf(from_), GDK_BUTTON_PRESS, x_, y_, 1);
  pump();
}

void PointerDrag::moveTo(Gtk::Widget& to) {
  int x = 0;
  int y = 0;
  to.translate_coordinates(from_, to.get_allocated_width() / 2, to.get_allocated_height() / 2, x, y);
  const EventTarget target = targetOf(from_);
  constexpr int steps = 5;
  const double startX = x_;
  const double startY = y_;
  for (int i = 1; i <= steps; ++i) {
    x_ = startX + (x - startX) * i / steps;
    y_ = startY + (y - startY) * i / steps;
    sendPointerEvent(target, GDK_MOTION_NOTIFY, x_, y_, 1);
    pump();
  }
}

void PointerDrag::release() {
  sendPointerEvent(targetOf(from_), GDK_BUTTON_RELEASE, x_, y_, 1);
  pump();
}

}  // namespace tarvex::widgettest
