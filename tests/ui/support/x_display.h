// SPDX-License-Identifier: MIT
#pragma once
// A connection of the test's own to the X display, to look at windows as the
// window manager sees them, to stand in for window managers and to drop files
// on a window the way a file manager does.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "support/main_loop_pump.h"

// Xlib stays out of this header: its macros (None, Bool, Status) clash with
// GoogleTest's names.
struct _XDisplay;

namespace tarvex::uitest {

using namespace std::chrono_literals;

using XWindow = unsigned long;
using XAtom = unsigned long;

class XDisplay {
 public:
  XDisplay();
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  _XDisplay* get() const { return display_; }
  XWindow root() const;
  XAtom atom(const char* name) const;

  // Viewable windows whose _NET_WM_PID is pid, at any depth (window managers
  // put frames around them).
  std::vector<XWindow> viewableWindowsOf(pid_t pid);
  std::optional<std::string> textProperty(XWindow window, const char* name);
  struct Size {
    int width;
    int height;
  };
  Size size(XWindow window);
  // Resizes the window as a user dragging its corner would (there is no
  // window manager to ask).
  void resize(XWindow window, int width, int height);
  // The smallest size the program allows (WM_NORMAL_HINTS); none without one.
  std::optional<Size> minimumSize(XWindow window);
  // Writes what the window shows to docs/screenshots/<name>.png (24-bit
  // visuals, as Xvfb's); false when nothing could be read.
  bool saveScreenshot(XWindow window, const std::string& name);
  // A digest of what the window shows now; none when it cannot be read.
  std::optional<std::size_t> lookDigest(XWindow window);
  // Waits until the window shows something other than `previous` and keeps
  // showing it for a moment while its program sleeps (the screen has
  // settled); gives its digest.
  std::optional<std::size_t> waitForNewLook(XWindow window, std::optional<std::size_t> previous,
                                            std::chrono::milliseconds limit = testing::kHangGuard);
  // Gives the window the keyboard focus (there is no window manager to ask).
  void focus(XWindow window);
  // Where a point inside the window is on the root window.
  std::pair<int, int> rootPosition(XWindow window, int x, int y);

  // Plays the source side of the XDND protocol: offers uriList
  // ("text/uri-list") at (x, y) of the window and hands the data over when
  // it is asked for. True when the window accepted and finished the drop.
  bool dropUris(XWindow target, int x, int y, const std::string& uriList,
                std::chrono::milliseconds limit = 10s);

 private:
  _XDisplay* display_;
};

// Claims the display's window-manager check the way GNOME Shell does (a
// window named "GNOME Shell"), without managing anything. Restores it when
// destroyed.
class FakeGnomeShell {
 public:
  explicit FakeGnomeShell(XDisplay& display);
  ~FakeGnomeShell();

 private:
  XDisplay& display_;
  XWindow check_;
};

// A real window manager on the display, for as long as the object lives.
class Openbox {
 public:
  Openbox();
  ~Openbox();
  bool running() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

// The name the display's window manager gives itself, if one runs.
std::optional<std::string> windowManagerName(XDisplay& display);

}  // namespace tarvex::uitest
