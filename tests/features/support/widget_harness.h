// SPDX-License-Identifier: MIT
#pragma once
// Widgets in a real window on the test display, found by name and driven as a
// user would; screenshots for review.
#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "features/common/overlay/root_overlay.h"
#include "presentation/theme/argb_colour.h"
#include "support/main_loop_pump.h"

typedef struct _cairo_surface cairo_surface_t;

namespace tarvex::widgettest {

using namespace std::chrono_literals;

/// A top-level window of a fixed size whose child is a RootOverlay, as the
/// application's window has. `launcher` opens the window the launcher makes
/// (launcher/main_window.h): the overlay inside the engine view, on its black,
/// as the application's pages are shown; `plain` a bare window, whose theme
/// background lies under a widget tried on its own.
class TestWindow {
 public:
  enum class Frame { plain, launcher };
  TestWindow(int width, int height, Frame frame = Frame::plain);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  Gtk::Window& window() { return *window_; }
  RootOverlay& overlay() { return *overlay_; }
  /// Puts `content` below the overlay's layers, shows the window and waits
  /// until it is laid out.
  void show(Gtk::Widget& content);
  /// Resizes and waits until the new size is laid out (or the larger one the
  /// content needs).
  void resize(int width, int height);

 private:
  std::unique_ptr<Gtk::Window> window_;
  RootOverlay* overlay_ = nullptr;
};

/// Runs pending main-loop work until none is left (a bounded number of rounds).
void pump();
/// Runs the main loop until done() holds or the limit passes; gives done().
/// Left at its default the limit is the hang guard of a wait for a condition.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = testing::kHangGuard);

/// The widget's children, internal ones included (a dialog's action area,
/// an overlay's layers); none for a widget that holds none.
std::vector<Gtk::Widget*> childrenOf(Gtk::Widget& widget);

/// The first widget named `name` under `root` (root included), depth first;
/// nullptr when there is none.
Gtk::Widget* findByName(Gtk::Widget& root, const std::string& name);
template <typename W>
W* findAs(Gtk::Widget& root, const std::string& name) {
  return dynamic_cast<W*>(findByName(root, name));
}
/// How many visible widgets under `root` are named `name`.
int countVisibleByName(Gtk::Widget& root, const std::string& name);
/// How many visible labels under `root` read exactly `text`.
int countVisibleLabels(Gtk::Widget& root, const std::string& text);
/// The text of the label named `name` under `root`; "<no NAME>" without one.
std::string labelTextOf(Gtk::Widget& root, const std::string& name);

/// The widget's allocation in the coordinates of its top-level window.
Gdk::Rectangle allocationInWindow(Gtk::Widget& widget);
/// The part of the widget's allocation that its ancestors leave shown (a
/// scrolled list shows only some of its rows), in window coordinates; empty
/// when none is.
Gdk::Rectangle visibleInWindow(Gtk::Widget& widget);
/// True when the widget and every ancestor are visible (mapped).
bool isShown(Gtk::Widget& widget);

/// The widget named `name` under `root` once it is shown.
/// @throw std::runtime_error when it never shows (the hang guard passed).
Gtk::Widget& waitUntilShown(Gtk::Widget& root, const std::string& name);
/// Clicks into the field named `name` and types `text` over what it held.
void typeInto(Gtk::Window& window, const std::string& name, const std::string& text);

/// Sends a key press and release to the focused widget of the window.
void pressKey(Gtk::Window& window, unsigned keyval, Gdk::ModifierType modifiers = Gdk::ModifierType(0));
/// Types each character of `text` as key presses into the focused widget.
void typeText(Gtk::Window& window, const std::string& text);
/// A keyboard scanner's code and its Enter: the keys come one after another
/// with no pause between, as a scanner's do (a pause of a tenth of a second
/// ends a code), whatever the machine's load.
void scanCode(Gtk::Window& window, const std::string& code);
/// A button press and release at the centre of the widget, as a mouse click,
/// once a widget just mapped is laid out.
void clickCentre(Gtk::Widget& widget);
/// The same with the secondary (right) button.
void secondaryClickCentre(Gtk::Widget& widget);
/// Presses at the widget's centre and holds the button until `held` is true
/// (what the long press opens), then releases; false when it never was.
bool longPressCentre(Gtk::Widget& widget, const std::function<bool()>& held);

/// The window's contents drawn as a screenshot is, its colours read back.
class WindowPicture {
 public:
  explicit WindowPicture(Gtk::Window& window);
  int width() const;
  int height() const;
  /// The colour at (x, y) of the window (opaque: the window paints every pixel).
  Argb at(int x, int y) const;
  /// The colour at (dx, dy) from the top-left corner of the widget's allocation.
  Argb inside(Gtk::Widget& widget, int dx, int dy) const;
  void writePng(const std::string& path) const;

 private:
  std::shared_ptr<cairo_surface_t> surface_;
};

/// Draws the window's contents into docs/screenshots/<fileName> (PNG) and
/// gives the picture, for the test to check what it shows. In the window the
/// launcher makes, a text with less contrast than the theme gives its own
/// texts fails the test.
WindowPicture saveScreenshot(Gtk::Window& window, const std::string& fileName);

}  // namespace tarvex::widgettest
