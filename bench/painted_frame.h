// SPDX-License-Identifier: MIT
#pragma once
// Input as a user's (sent through the X server with XTest, x_input.h) and the time to
// the window's frame that shows its effect: the frame clock's after-paint of
// the first frame whose layout phase found the change in place. Shared by
// the benchmarks that time what the screen shows.
#include <gtk/gtk.h>
#include <gtkmm/container.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "features/support/x_input.h"

namespace tarvex::bench {

/// A widget under `root` by its name, depth first; nullptr when none has it.
inline Gtk::Widget* findWidgetNamed(Gtk::Widget& root, const std::string& name) {
  if (root.get_name() == name) return &root;
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children())
      if (Gtk::Widget* found = findWidgetNamed(*child, name)) return found;
  }
  return nullptr;
}

/// Shown and given its place: drawn in the next frame that paints its window.
inline bool onScreen(const Gtk::Widget* widget) {
  return widget != nullptr && widget->get_is_drawable() && widget->get_allocated_width() > 1 &&
         widget->get_allocated_height() > 1;
}

/// The X server's pointer and keyboard (the screen tests' own).
using XInput = widgettest::XInput;

/// Times from `send()` to the after-paint of the first frame whose layout
/// phase found `shows()` true, in milliseconds.
class PaintedFrameTimer {
 public:
  explicit PaintedFrameTimer(Gtk::Window& window) : clock_(gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()))) {
    if (clock_ == nullptr) throw std::runtime_error("the window has no frame clock (not realized)");
    startHandler_ = g_signal_connect(clock_, "before-paint", G_CALLBACK(&PaintedFrameTimer::onBeforePaint), this);
    layoutHandler_ = g_signal_connect_after(clock_, "layout", G_CALLBACK(&PaintedFrameTimer::onLayout), this);
    paintHandler_ = g_signal_connect(clock_, "after-paint", G_CALLBACK(&PaintedFrameTimer::onAfterPaint), this);
  }
  ~PaintedFrameTimer() {
    g_signal_handler_disconnect(clock_, startHandler_);
    g_signal_handler_disconnect(clock_, layoutHandler_);
    g_signal_handler_disconnect(clock_, paintHandler_);
  }
  PaintedFrameTimer(const PaintedFrameTimer&) = delete;
  PaintedFrameTimer& operator=(const PaintedFrameTimer&) = delete;

  /// The milliseconds to the painted change; throws when it has not come
  /// within `limit` (a hang guard).
  double time(const std::function<void()>& send, std::function<bool()> shows,
              std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    shows_ = std::move(shows);
    laidOut_ = false;
    painted_.reset();
    start_ = std::chrono::steady_clock::now();
    send();
    const auto deadline = start_ + limit;
    while (!painted_) {
      if (std::chrono::steady_clock::now() > deadline) {
        shows_ = nullptr;
        throw std::runtime_error("the change was never painted");
      }
      // A frame only comes when something asks for one: the change does.
      g_main_context_iteration(nullptr, FALSE) || (g_usleep(100), true);
    }
    shows_ = nullptr;
    return std::chrono::duration<double, std::milli>(*painted_ - start_).count();
  }

  /// Of the last change timed, in ms: from the input to the start of the
  /// frame that showed it (the input handled, the wait for the frame), that
  /// frame's update and layout, and its paint.
  struct Phases {
    double beforeFrame = 0;
    double layout = 0;
    double paint = 0;
  };
  Phases phases() const {
    auto ms = [](auto from, auto to) { return std::chrono::duration<double, std::milli>(to - from).count(); };
    return {ms(start_, shownFrameStart_), ms(shownFrameStart_, shownLaidOut_), ms(shownLaidOut_, *painted_)};
  }

 private:
  static void onBeforePaint(GdkFrameClock*, gpointer self) {
    static_cast<PaintedFrameTimer*>(self)->frameStart_ = std::chrono::steady_clock::now();
  }
  static void onLayout(GdkFrameClock*, gpointer self) {
    auto* timer = static_cast<PaintedFrameTimer*>(self);
    if (timer->shows_ && !timer->laidOut_ && timer->shows_()) {
      timer->laidOut_ = true;
      timer->shownFrameStart_ = timer->frameStart_;
      timer->shownLaidOut_ = std::chrono::steady_clock::now();
    }
  }
  static void onAfterPaint(GdkFrameClock*, gpointer self) {
    auto* timer = static_cast<PaintedFrameTimer*>(self);
    if (timer->laidOut_ && !timer->painted_) timer->painted_ = std::chrono::steady_clock::now();
  }

  GdkFrameClock* clock_;
  gulong startHandler_ = 0;
  gulong layoutHandler_ = 0;
  gulong paintHandler_ = 0;
  std::function<bool()> shows_;
  bool laidOut_ = false;
  std::optional<std::chrono::steady_clock::time_point> painted_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point frameStart_;
  std::chrono::steady_clock::time_point shownFrameStart_;
  std::chrono::steady_clock::time_point shownLaidOut_;
};

/// Runs the main loop until no frame has been painted for `quiet`
/// (animations ended, follow-ups drawn), at most `limit`.
inline void settleWindow(Gtk::Window& window, std::chrono::milliseconds quiet = std::chrono::milliseconds(150),
                         std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
  const auto end = std::chrono::steady_clock::now() + limit;
  auto lastActivity = std::chrono::steady_clock::now();
  gint64 lastFrame = clock != nullptr ? gdk_frame_clock_get_frame_counter(clock) : 0;
  while (std::chrono::steady_clock::now() < end) {
    const bool dispatched = g_main_context_iteration(nullptr, FALSE);
    const gint64 frame = clock != nullptr ? gdk_frame_clock_get_frame_counter(clock) : 0;
    if (frame != lastFrame) {
      lastFrame = frame;
      lastActivity = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - lastActivity > quiet) {
      return;
    } else if (!dispatched) {
      g_usleep(500);
    }
  }
}

}  // namespace tarvex::bench
