// SPDX-License-Identifier: MIT
#pragma once
// The first frame a program paints into its window, seen from outside as the
// X server sees it: every new top-level window is watched for drawing (the
// DAMAGE extension) from its creation on, and the first drawing into a
// viewable window of the process is its first painted frame. It is the same
// for any program, so a program and its anchor are timed alike.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <sys/types.h>

#include <chrono>
#include <map>
#include <stdexcept>

namespace tarvex::bench {

class FirstPaintWatch {
 public:
  /// Starts watching the display's new windows: make it before the program
  /// is started.
  explicit FirstPaintWatch(Display* display) : display_(display) {
    int error = 0;
    if (!XDamageQueryExtension(display_, &damageEvent_, &error))
      throw std::runtime_error("the X server has no DAMAGE extension");
    pidAtom_ = XInternAtom(display_, "_NET_WM_PID", 0);
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, 0);
    drain();
  }
  ~FirstPaintWatch() {
    XSelectInput(display_, DefaultRootWindow(display_), NoEventMask);
    for (const auto& [window, damage] : damages_) destroyDamage(damage);
    XSync(display_, 0);
    drain();
  }
  FirstPaintWatch(const FirstPaintWatch&) = delete;
  FirstPaintWatch& operator=(const FirstPaintWatch&) = delete;

  enum class Outcome { painted, missed, none };

  /// Waits for the first drawing into a viewable window of `pid`: none when
  /// it did not come before `deadline` or `ended()` said the process has
  /// gone; missed when a window of the process was already shown when it
  /// could first be watched (a start to try again).
  template <typename Ended>
  Outcome waitForFirstPaint(pid_t pid, std::chrono::steady_clock::time_point deadline, Ended ended) {
    for (;;) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == CreateNotify && event.xcreatewindow.parent == DefaultRootWindow(display_)) {
          if (!watch(event.xcreatewindow.window)) return Outcome::missed;
        } else if (event.type == damageEvent_ + XDamageNotify) {
          const Window window = reinterpret_cast<XDamageNotifyEvent&>(event).drawable;
          if (viewable(window) && ownerOf(window) == pid) return Outcome::painted;
          // Drawn before it was shown (or another program's): look again.
          auto found = damages_.find(window);
          if (found != damages_.end()) XDamageSubtract(display_, found->second, 0, 0);
        } else if (event.type == DestroyNotify) {
          damages_.erase(event.xdestroywindow.window);  // the server dropped its damage
        }
      }
      if (std::chrono::steady_clock::now() > deadline || ended()) return Outcome::none;
      pollfd connection{ConnectionNumber(display_), POLLIN, 0};
      poll(&connection, 1, 1);
    }
  }

 private:
  // False when the window was already shown by then.
  bool watch(Window window) {
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // gone already
    const Damage damage = XDamageCreate(display_, window, XDamageReportNonEmpty);
    XWindowAttributes attributes{};
    const bool exists = XGetWindowAttributes(display_, window, &attributes) != 0;
    XSetErrorHandler(previous);
    if (!exists) return true;
    damages_[window] = damage;
    return attributes.map_state != IsViewable || ownerOf(window) == 0;
  }
  void destroyDamage(Damage damage) {
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XDamageDestroy(display_, damage);
    XSync(display_, 0);
    XSetErrorHandler(previous);
  }
  bool viewable(Window window) {
    XWindowAttributes attributes{};
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const bool exists = XGetWindowAttributes(display_, window, &attributes) != 0;
    XSetErrorHandler(previous);
    return exists && attributes.map_state == IsViewable;
  }
  pid_t ownerOf(Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    pid_t owner = 0;
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    if (XGetWindowProperty(display_, window, pidAtom_, 0, 1, 0, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == 0 &&
        data != nullptr) {
      if (count == 1 && format == 32) owner = static_cast<pid_t>(reinterpret_cast<unsigned long*>(data)[0]);
      XFree(data);
    }
    XSetErrorHandler(previous);
    return owner;
  }
  void drain() {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
    }
  }

  Display* display_;
  int damageEvent_ = 0;
  Atom pidAtom_ = 0;
  std::map<Window, Damage> damages_;
};

}  // namespace tarvex::bench
