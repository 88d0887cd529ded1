// SPDX-License-Identifier: MIT
#include "features/support/display_pointer.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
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

namespace {

// The button presses and releases this process has read from the server.
int buttonEventsRead = 0;

GdkFilterReturn countButtonEvents(GdkXEvent* raw, GdkEvent*, gpointer) {
  const auto* event = static_cast<XEvent*>(raw);
  if (event->type == GenericEvent && (event->xcookie.evtype == 4 || event->xcookie.evtype == 5))  // XI2 press, release
    ++buttonEventsRead;
  return GDK_FILTER_CONTINUE;
}

// Whether the display's pointer is over one of this process's windows, which
// then get what its buttons do.
bool overOwnWindow() {
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  return gdk_device_get_window_at_position(pointer, nullptr, nullptr) != nullptr;
}

void countButtonEventsRead() {
  static const bool counting = [] {
    gdk_window_add_filter(nullptr, countButtonEvents, nullptr);
    return true;
  }();
  (void)counting;
}

}  // namespace

void DisplayPointer::handled() {
  input_.sync();
  pump();
}

void DisplayPointer::buttonHandled(int readBefore) {
  // The server may answer before it has read its input queue: the press is
  // handled once this process has read it (over its own windows only).
  if (overOwnWindow()) runUntil([readBefore] { return buttonEventsRead > readBefore; });
  handled();
}

void DisplayPointer::moveTo(ScreenPoint point) {
  // The pointer stops at the screen's edges, as a user's does.
  const ScreenPoint size = input_.screenSize();
  point = {std::clamp(point.x, 0, size.x - 1), std::clamp(point.y, 0, size.y - 1)};
  input_.moveTo(point);
  input_.awaitPointer([point](const XInput::PointerState& state) {
    return state.at.x == point.x && state.at.y == point.y;
  });
  handled();
}

void DisplayPointer::button(unsigned button, bool down) {
  countButtonEventsRead();
  const int before = buttonEventsRead;
  input_.button(button, down);
  const unsigned bit = XInput::buttonBit(button);
  input_.awaitPointer([bit, down](const XInput::PointerState& state) { return ((state.buttons & bit) != 0) == down; });
  buttonHandled(before);
}

void DisplayPointer::wheel(bool up) { wheelStep(up ? 4 : 5); }

void DisplayPointer::wheelSideways(bool left) { wheelStep(left ? 6 : 7); }

void DisplayPointer::wheelStep(unsigned button) {
  // The wheel's steps are buttons 4 to 7 that the server does not count as
  // held: a step of the pointer aside and back, once the server shows it,
  // tells that the steps before it were handled; over this process's own
  // windows the step is handled once this process has read its press and
  // release.
  countButtonEventsRead();
  const int before = buttonEventsRead;
  input_.button(button, true);
  input_.button(button, false);
  if (overOwnWindow()) runUntil([before] { return buttonEventsRead >= before + 2; });
  const ScreenPoint at = input_.pointerState().at;
  const ScreenPoint size = input_.screenSize();
  const ScreenPoint aside{at.x + 1 < size.x ? at.x + 1 : at.x - 1, at.y};
  moveTo(aside);
  moveTo(at);
}

void letMotionThrough(GtkWidget* widget) {
  // The toolkit hands a window its motions at its next frame and holds what
  // came after them (a release) behind them until then.
  if (auto* window = dynamic_cast<Gtk::Window*>(Glib::wrap(gtk_widget_get_toplevel(widget)))) waitForLayout(*window, 1);
  pump();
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
    const Gdk::Rectangle box = allocationInWindow(widget);
    const Gdk::Rectangle view = visibleInWindow(*scroller);
    const int centreY = box.get_y() + box.get_height() / 2;
    // Up or down first, then sideways (a wide table), as the wheel turns.
    const bool upright = centreY < view.get_y() || centreY >= view.get_y() + view.get_height();
    Glib::RefPtr<Gtk::Adjustment> moved = upright ? scroller->get_vadjustment() : scroller->get_hadjustment();
    const double before = moved->get_value();
    if (upright)
      pointer.wheel(centreY < view.get_y());
    else
      pointer.wheelSideways(box.get_x() + box.get_width() / 2 < view.get_x());
    waitForLayout(*dynamic_cast<Gtk::Window*>(widget.get_toplevel()), 1);
    if (moved->get_value() == before) {
      shown = centreInView(widget);
      break;
    }
  }
  pointer.park();
  if (!shown) ADD_FAILURE() << "\"" << gtk_widget_get_name(target) << "\" cannot be scrolled into view";
  g_object_unref(target);
  return shown;
}

namespace {

// The widget a gesture is aimed at. One rebuilt while the pointer travels (a
// part renewed by the state the last action changed) gives way to the widget
// of its name that shows in its place: a user's hand presses what is there.
class Aim {
 public:
  explicit Aim(Gtk::Widget& widget)
      : widget_(GTK_WIDGET(g_object_ref(widget.gobj()))),
        name_(gtk_widget_get_name(widget_)),
        top_(GTK_WIDGET(g_object_ref(gtk_widget_get_toplevel(widget_)))) {}
  ~Aim() {
    g_object_unref(widget_);
    g_object_unref(top_);
  }
  Aim(const Aim&) = delete;
  Aim& operator=(const Aim&) = delete;

  /// The widget aimed at now; nullptr, with a test failure, when it went
  /// away and no other took its place.
  GtkWidget* live() {
    if (gtk_widget_get_toplevel(widget_) == top_ && gtk_widget_get_parent(widget_) != nullptr) return widget_;
    Gtk::Widget* again = GTK_IS_CONTAINER(top_) ? findByName(*Glib::wrap(top_), name_) : nullptr;
    if (again == nullptr || !isShown(*again)) {
      ADD_FAILURE() << "\"" << name_ << "\" went away before the pointer reached it";
      return nullptr;
    }
    g_object_unref(widget_);
    widget_ = GTK_WIDGET(g_object_ref(again->gobj()));
    return widget_;
  }

 private:
  GtkWidget* widget_;
  std::string name_;
  GtkWidget* top_;
};

// Whether a press where the pointer is reaches `target`: the window there is
// its own, a child's of it, or the one it draws on itself; else `taker` is
// the widget whose window takes it.
bool pressReaches(GtkWidget* target, GtkWidget** taker = nullptr) {
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  GdkWindow* under = gdk_device_get_window_at_position(pointer, nullptr, nullptr);
  if (under == nullptr || under == gtk_widget_get_window(target)) return true;
  gpointer owner = nullptr;
  gdk_window_get_user_data(under, &owner);
  if (owner == nullptr || !GTK_IS_WIDGET(owner)) return true;
  if (taker != nullptr) *taker = GTK_WIDGET(owner);
  return GTK_WIDGET(owner) == target || gtk_widget_is_ancestor(GTK_WIDGET(owner), target);
}



// TEMP diagnostics: the windows under the pointer, top first, each with its owner.
void dumpWindowsAt(GdkWindow* window, int x, int y, int depth, std::string& out) {
  int wx = 0, wy = 0, w = 0, h = 0;
  gdk_window_get_geometry(window, &wx, &wy, &w, &h);
  gpointer owner = nullptr;
  gdk_window_get_user_data(window, &owner);
  const char* name = owner != nullptr && GTK_IS_WIDGET(owner) ? gtk_widget_get_name(GTK_WIDGET(owner)) : "-";
  const char* type = owner != nullptr ? G_OBJECT_TYPE_NAME(owner) : "-";
  out += std::string(depth * 2, ' ') + name + " (" + type + ") at " + std::to_string(wx) + "," + std::to_string(wy) +
         " " + std::to_string(w) + "x" + std::to_string(h) + (gdk_window_is_visible(window) ? " visible" : " hidden") +
         (gdk_window_is_input_only(window) ? " input-only" : "") + " pt " + std::to_string(x) + "," + std::to_string(y) + "\n";
  for (GList* child = gdk_window_peek_children(window); child != nullptr; child = child->next) {
    auto* c = GDK_WINDOW(child->data);
    int cx = 0, cy = 0, cw = 0, ch = 0;
    gdk_window_get_geometry(c, &cx, &cy, &cw, &ch);
    gpointer o = nullptr;
    gdk_window_get_user_data(c, &o);
    if ((x >= cx && x < cx + cw && y >= cy && y < cy + ch) || depth < 12) {
      if (x >= cx && x < cx + cw && y >= cy && y < cy + ch) dumpWindowsAt(c, x - cx, y - cy, depth + 1, out);
      else out += std::string(depth * 2 + 2, ' ') + "[not here] " + (o && GTK_IS_WIDGET(o) ? gtk_widget_get_name(GTK_WIDGET(o)) : "-") + " at " + std::to_string(cx) + "," + std::to_string(cy) + " " + std::to_string(cw) + "x" + std::to_string(ch) + (gdk_window_is_visible(c) ? " visible" : " hidden") + "\n";
    }
  }
}
void dumpWidgetChain(GtkWidget* target, std::string& out) {
  for (GtkWidget* up = target; up != nullptr; up = gtk_widget_get_parent(up)) {
    GtkAllocation a;
    gtk_widget_get_allocation(up, &a);
    out += std::string(gtk_widget_get_name(up)) + " (" + G_OBJECT_TYPE_NAME(up) + ") alloc " + std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(a.width) + "x" + std::to_string(a.height) + (gtk_widget_get_has_window(up) ? " own-window" : "") + (gtk_widget_get_mapped(up) ? " mapped" : " UNMAPPED") + (gtk_widget_get_child_visible(up) ? "" : " child-invisible") + "\n";
  }
}

using PlaceOf = std::function<ScreenPoint(GtkWidget*)>;

ScreenPoint centreOf(GtkWidget* widget) { return screenCentreOf(widget); }

// Moves the pointer to the screen point `where` gives for the widget, as a
// user's hand goes there: once a widget just mapped is laid out and scrolled
// into view, the device's window brought over another's and given the
// keyboard. A panel that slides in moves the widget while the pointer
// travels: the hand follows it until it holds still under the pointer (a few
// frames; one that never rests is pressed where it last was). The widget
// reached; nullptr when it cannot be, with a test failure.
GtkWidget* bringPointerTo(DisplayPointer& pointer, Aim& aim, const PlaceOf& where, bool scrollFirst = true) {
  GtkWidget* widget = aim.live();
  if (widget == nullptr || !awaitPlaceOnScreen(*Glib::wrap(widget))) return nullptr;
  if (scrollFirst && ((widget = aim.live()) == nullptr || !scrollIntoView(*Glib::wrap(widget)))) return nullptr;
  if ((widget = aim.live()) == nullptr) return nullptr;
  ScreenPoint at = where(widget);
  // A window grown past the screen's edge (a row that asks for more width
  // than the screen has) leaves the widget where no hand reaches.
  if (const ScreenPoint screen = XInput().screenSize(); at.x < 0 || at.y < 0 || at.x >= screen.x || at.y >= screen.y) {
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    ADD_FAILURE() << "\"" << gtk_widget_get_name(widget) << "\" lies at " << at.x << "," << at.y << ", off the "
                  << screen.x << "x" << screen.y << " screen (its window is " << gtk_widget_get_allocated_width(top) << "x"
                  << gtk_widget_get_allocated_height(top) << ")";
    return nullptr;
  }
  pointer.moveTo(at);
  if ((widget = aim.live()) == nullptr) return nullptr;
  bringWindowOver(*Glib::wrap(widget));
  if ((widget = aim.live()) == nullptr) return nullptr;
  focusWindowOf(*Glib::wrap(widget));
  // A dialog still coming in (its list laid out again, a panel over it on
  // its way out) and a screen that takes its final shape in the frame after
  // its first (a list that moves to a side panel once it knows its width)
  // are waited for in the same way: the press comes once the widget has held
  // still under the pointer through a frame and its window is the one there.
  // One that holds still under another's window (a page still on its way
  // out, a list still loading over it) is waited for up to the hang guard:
  // on a busy machine that takes longer than any count of frames.
  const auto covered = std::chrono::steady_clock::now();
  for (int moving = 0;;) {
    if (auto* window = dynamic_cast<Gtk::Window*>(Glib::wrap(gtk_widget_get_toplevel(widget)))) waitForLayout(*window, 1);
    if ((widget = aim.live()) == nullptr) return nullptr;
    // A list made again meanwhile (its rows renewed by a load that came in)
    // can show the widget out of its view: the hand scrolls to it again.
    if (scrollFirst && !centreInView(*Glib::wrap(widget)) && ++moving < 120) {
      if (!scrollIntoView(*Glib::wrap(widget)) || (widget = aim.live()) == nullptr) return nullptr;
      at = where(widget);
      pointer.moveTo(at);
      continue;
    }
    const ScreenPoint now = where(widget);
    const bool still = now.x == at.x && now.y == at.y;
    if (still && pressReaches(widget)) break;
    if (!still && ++moving == 120) break;
    if (still && std::chrono::steady_clock::now() - covered > testing::kHangGuard) break;
    at = now;
    pointer.moveTo(at);
  }
  return aim.live();
}

}  // namespace

void expectPressReaches(Gtk::Widget& widget) {
  GtkWidget* target = widget.gobj();
  GtkWidget* taker = nullptr;
  if (pressReaches(target, &taker)) return;
  // The taker's place among the widgets tells whose layer or page it is.
  std::string within;
  for (GtkWidget* up = gtk_widget_get_parent(taker); up != nullptr; up = gtk_widget_get_parent(up))
    within += std::string(" < ") + gtk_widget_get_name(up);
  ADD_FAILURE() << "\"" << gtk_widget_get_name(target) << "\" is covered where the pointer presses it: \""
                << gtk_widget_get_name(taker) << "\" (" << G_OBJECT_TYPE_NAME(taker) << ") gets the press" << within;
  {
    GdkWindow* top = gtk_widget_get_window(gtk_widget_get_toplevel(target));
    int px = 0, py = 0;
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
    gdk_window_get_device_position(top, pointer, &px, &py, nullptr);
    std::string out;
    dumpWindowsAt(top, px, py, 0, out);
    std::string chain;
    dumpWidgetChain(target, chain);
    ADD_FAILURE() << "TEMP windows at " << px << "," << py << "\n" << out << "chain:\n" << chain;
  }
}

void clickWithDisplayPointer(Gtk::Widget& widget, unsigned button, int count) {
  DisplayPointer pointer;
  Aim aim(widget);
  GtkWidget* reached = bringPointerTo(pointer, aim, centreOf);
  if (reached == nullptr) return;
  expectPressReaches(*Glib::wrap(reached));
  for (int click = 0; click < count; ++click) {
    pointer.button(button, true);
    pointer.button(button, false);
  }
  pointer.park();
}

void clickAt(Gtk::Widget& widget, double x, double y, unsigned button) {
  DisplayPointer pointer;
  Aim aim(widget);
  GtkWidget* reached =
      bringPointerTo(pointer, aim, [x, y](GtkWidget* at) { return screenPointOf(at, x, y); }, false);
  if (reached == nullptr) return;
  expectPressReaches(*Glib::wrap(reached));
  pointer.button(button, true);
  pointer.button(button, false);
  pointer.park();
}

void clickOver(Gtk::Widget& covering, Gtk::Widget& beneath) {
  int x = 0;
  int y = 0;
  if (!beneath.translate_coordinates(covering, beneath.get_allocated_width() / 2, beneath.get_allocated_height() / 2, x,
                                     y)) {
    ADD_FAILURE() << "\"" << beneath.get_name() << "\" has no place under \"" << covering.get_name() << "\"";
    return;
  }
  clickAt(covering, x, y);
}

bool pressAndHoldWithDisplayPointer(Gtk::Widget& widget, const std::function<bool()>& held) {
  DisplayPointer pointer;
  Aim aim(widget);
  GtkWidget* reached = bringPointerTo(pointer, aim, centreOf);
  if (reached == nullptr) return false;
  expectPressReaches(*Glib::wrap(reached));
  pointer.button(1, true);
  const bool answered = runUntil(held);
  pointer.button(1, false);
  pointer.park();
  return answered;
}

void dragWithDisplayPointer(Gtk::Widget& widget, const std::vector<std::pair<double, double>>& points) {
  if (points.empty()) return;
  DisplayPointer pointer;
  Aim aim(widget);
  const auto [fromX, fromY] = points.front();
  GtkWidget* reached =
      bringPointerTo(pointer, aim, [x = fromX, y = fromY](GtkWidget* at) { return screenPointOf(at, x, y); });
  if (reached == nullptr) return;
  // Every point where it lies on the screen at the press: the widget may move
  // under the pointer (a resize handle that follows its column) as under a
  // user's hand.
  std::vector<ScreenPoint> path;
  for (const auto& [x, y] : points) path.push_back(screenPointOf(reached, x, y));
  expectPressReaches(*Glib::wrap(reached));
  pointer.button(1, true);
  for (std::size_t i = 1; i < path.size(); ++i) pointer.moveTo(path[i]);
  pointer.button(1, false);
  letMotionThrough(reached);
  pointer.park();
}

void wheelOver(Gtk::Widget& widget, bool up) {
  DisplayPointer pointer;
  Aim aim(widget);
  if (bringPointerTo(pointer, aim, centreOf, false) == nullptr) return;
  pointer.wheel(up);
  pointer.park();
}

}  // namespace tarvex::widgettest
