// SPDX-License-Identifier: MIT
#include "features/support/pointer_click.h"

#include <gtk/gtk.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include <stdexcept>
#include <string>

#include "features/support/widget_harness.h"

namespace tarvex::widgettest {
namespace {

// Every event still reaches GTK; the release of the button is noted.
void noteRelease(GdkEvent* event, gpointer released) {
  if (event->type == GDK_BUTTON_RELEASE) *static_cast<bool*>(released) = true;
  gtk_main_do_event(event);
}

// GTK's own handler, with the signature the event handler takes.
void passToGtk(GdkEvent* event, gpointer) { gtk_main_do_event(event); }

}  // namespace

void clickWithDisplayPointer(Gtk::Widget& widget) {
  auto* top = widget.get_toplevel();
  const Gdk::Rectangle inWindow = allocationInWindow(widget);
  int originX = 0;
  int originY = 0;
  top->get_window()->get_origin(originX, originY);
  const std::string x = std::to_string(originX + inWindow.get_x() + inWindow.get_width() / 2);
  const std::string y = std::to_string(originY + inWindow.get_y() + inWindow.get_height() / 2);
  // From a corner of the screen outside the window first, so that the
  // target sees the pointer enter as a user's pointer would.
  auto screen = top->get_screen();
  const std::string farX = std::to_string(screen->get_width() - 1);
  const std::string farY = std::to_string(screen->get_height() - 1);
  // Back to the corner afterwards: a pointer left over a window would send
  // it crossing events that later synthesized clicks do not expect.
  std::vector<std::string> argv{"xdotool", "mousemove", farX, farY, "mousemove", x, y, "click", "1",
                                "mousemove", farX, farY};
  bool released = false;
  gdk_event_handler_set(noteRelease, &released, nullptr);
  int status = 0;
  try {
    Glib::spawn_sync("", argv, Glib::SPAWN_SEARCH_PATH, {}, nullptr, nullptr, &status);
  } catch (const Glib::Error& error) {
    gdk_event_handler_set(passToGtk, nullptr, nullptr);
    throw std::runtime_error("xdotool: " + std::string(error.what()));
  }
  // The events come back through the X server.
  const bool arrived = status == 0 && runUntil([&] { return released; });
  gdk_event_handler_set(passToGtk, nullptr, nullptr);
  if (!arrived) throw std::runtime_error("the display's click did not arrive");
  pump();
}

}  // namespace tarvex::widgettest
