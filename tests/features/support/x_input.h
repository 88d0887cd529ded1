// SPDX-License-Identifier: MIT
#pragma once
// The X server's own pointer and keyboard, driven from this process through
// the XTest extension: the server, not the program, decides which window an
// event goes to, as it does for a user's mouse. Shared by the screen tests and
// the benchmarks that time what the screen shows.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <stdexcept>

namespace tarvex::widgettest {

/// A point on the screen, in the root window's pixels.
struct ScreenPoint {
  int x = 0;
  int y = 0;
};

/// Where the widget's point (x, y) of its own allocation lies on the screen:
/// its place in its top-level window (through every window between, a
/// sliding panel's own among them) from the top-level's origin.
inline ScreenPoint screenPointOf(GtkWidget* widget, double x, double y) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  GdkWindow* window = gtk_widget_get_window(top);
  if (window == nullptr || !gtk_widget_get_realized(widget))
    throw std::runtime_error("the widget is not realized: it has no place on the screen");
  int inTopX = 0;
  int inTopY = 0;
  ScreenPoint origin;
  if (top != widget && gtk_widget_translate_coordinates(widget, top, 0, 0, &inTopX, &inTopY)) {
    gdk_window_get_origin(window, &origin.x, &origin.y);
  } else {
    // Outside the top-level's tree of windows: from the window it draws on.
    gdk_window_get_origin(gtk_widget_get_window(widget), &origin.x, &origin.y);
    if (!gtk_widget_get_has_window(widget)) {
      GtkAllocation allocation;
      gtk_widget_get_allocation(widget, &allocation);
      inTopX = allocation.x;
      inTopY = allocation.y;
    }
  }
  return {origin.x + inTopX + static_cast<int>(x), origin.y + inTopY + static_cast<int>(y)};
}

/// The centre of the widget on the screen.
inline ScreenPoint screenCentreOf(GtkWidget* widget) {
  return screenPointOf(widget, gtk_widget_get_allocated_width(widget) / 2.0,
                       gtk_widget_get_allocated_height(widget) / 2.0);
}

class XInput {
 public:
  /// The pointer and keyboard of the display GDK uses.
  XInput() : XInput(gdk_display_get_default()) {}
  explicit XInput(Gtk::Widget& onDisplayOf) : XInput(gtk_widget_get_display(onDisplayOf.gobj())) {}
  explicit XInput(GdkDisplay* display) {
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) throw std::runtime_error("the display is not an X server");
    display_ = gdk_x11_display_get_xdisplay(display);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor))
      throw std::runtime_error("the X server has no XTest extension");
  }

  /// Moves the pointer to `point`.
  void moveTo(ScreenPoint point) {
    XTestFakeMotionEvent(display_, -1, point.x, point.y, CurrentTime);
    XFlush(display_);
  }
  /// Moves the pointer to the centre of `widget`.
  void moveTo(Gtk::Widget& widget) { moveTo(screenCentreOf(widget.gobj())); }
  /// Presses or lets go of `button` (1 left, 3 right) where the pointer is.
  void button(unsigned button, bool down) {
    XTestFakeButtonEvent(display_, button, down ? True : False, CurrentTime);
    XFlush(display_);
  }
  /// Presses and lets go of the first button where the pointer is.
  void click() {
    button(1, true);
    button(1, false);
  }
  /// Presses and lets go of the key of `keysym` (XK_9, XK_BackSpace).
  void key(KeySym keysym) {
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    if (code == 0) throw std::runtime_error("no key for a keysym");
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XFlush(display_);
  }
  /// Returns once the server has answered every request sent so far. XTest
  /// input goes through the server's input queue, which it may read after
  /// answering: see awaitPointer for the input itself.
  void sync() { XSync(display_, False); }

  /// The pointer as the server has it: its place and the buttons held (the
  /// first button's bit is 1 << 8, the next ones above it).
  struct PointerState {
    ScreenPoint at;
    unsigned buttons = 0;
  };
  PointerState pointerState() {
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned mask = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rootX, &rootY, &windowX, &windowY, &mask);
    return {{rootX, rootY}, mask};
  }
  static unsigned buttonBit(unsigned button) { return 1u << (7 + button); }
  /// Asks the server for its pointer until `reached` holds for it (a few
  /// seconds at most): once the server shows the pointer moved or a button
  /// changed, it has sent this process what that made, ahead of the answer.
  template <typename Reached>
  bool awaitPointer(Reached reached) {
    const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (!reached(pointerState()))
      if (g_get_monotonic_time() > deadline) return false;
    return true;
  }
  /// The screen's size.
  ScreenPoint screenSize() const {
    const int screen = DefaultScreen(display_);
    return {DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
  }

 private:
  Display* display_ = nullptr;
};

}  // namespace tarvex::widgettest

// Xlib's macros with everyday names would rewrite the code that includes this
// header after it (GoogleTest's None, gtkmm's Status and Success).
#undef None
#undef Bool
#undef Status
#undef True
#undef False
#undef Success
#undef Always
#undef Above
#undef Below
#undef CurrentTime
#undef FocusIn
#undef FocusOut
#undef KeyPress
#undef KeyRelease
#undef ButtonPress
#undef ButtonRelease
#undef Expose
#undef DestroyAll
