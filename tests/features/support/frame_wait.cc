// SPDX-License-Identifier: MIT
#include "features/support/frame_wait.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "features/support/widget_harness.h"

namespace tarvex::widgettest {

// Counts the frame clock's after-paint signals while the main loop runs; a window without a
// GdkWindow, or not mapped, is only pumped.
void waitForLayout(Gtk::Window& window, int frames) {
  GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window.gobj()));
  // A window that is not mapped paints no frame: only its queued work runs.
  if (gdkWindow == nullptr || !window.get_mapped()) {
    pump();
    return;
  }
  GdkFrameClock* clock = gdk_window_get_frame_clock(gdkWindow);
  int painted = 0;
  const gulong handler = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock* at, gpointer data) {
                                            ++*static_cast<int*>(data);
                                            // An idle clock stops ticking, so each paint asks for
                                            // the next: with `frames` 2, the request below brings
                                            // the first and this one the second.
                                            gdk_frame_clock_request_phase(at, GDK_FRAME_CLOCK_PHASE_LAYOUT);
                                          }),
                                          &painted);
  gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_LAYOUT);
  // The failure is non-fatal, so the disconnect below still runs.
  if (!runUntil([&] { return painted >= frames; })) ADD_FAILURE() << "the window painted no new frame";
  // The handler writes to the local `painted` and keeps requesting frames, so it must not outlive
  // this call.
  g_signal_handler_disconnect(clock, handler);
  pump();
}

}  // namespace tarvex::widgettest
