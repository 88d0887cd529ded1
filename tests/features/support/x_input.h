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
/// its own window's origin, or the origin of the window it draws on plus its
/// place in that window.
inline ScreenPoint screenPointOf(GtkWidget* widget, double x, double y) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (window == nullptr) throw std::runtime_error("the widget is not realized: it has no place on the screen");
  ScreenPoint origin;
  gdk_window_get_origin(window, &origin.x, &origin.y);
  if (!gtk_widget_get_has_window(widget)) {
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    origin.x += allocation.x;
    origin.y += allocation.y;
  }
  return {origin.x + static_cast<int>(x), origin.y + static_cast<int>(y)};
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
  /// Returns once the server has handled every event sent so far: XTest input
  /// is delivered as the server reads it, so what it made for this process's
  /// windows is then in the connection's queue, before the reply.
  void sync() { XSync(display_, False); }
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
