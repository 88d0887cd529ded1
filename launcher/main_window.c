// SPDX-License-Identifier: MIT
#include "launcher/main_window.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

// GNOME Shell (and anything that is not X11, e.g. Wayland) gets a header bar;
// other X11 window managers draw their own frame around a titled window.
static gboolean use_header_bar(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  GdkScreen* screen = gtk_window_get_screen(window);
  if (GDK_IS_X11_SCREEN(screen)) {
    const gchar* wm_name = gdk_x11_screen_get_window_manager_name(screen);
    return g_strcmp0(wm_name, "GNOME Shell") == 0;
  }
#else
  (void)window;
#endif
  return TRUE;
}

EngineView* main_window_fill(GtkWindow* window, EngineProject* project, const char* title) {
  if (use_header_bar(window)) {
    GtkHeaderBar* header_bar = GTK_HEADER_BAR(gtk_header_bar_new());
    gtk_widget_show(GTK_WIDGET(header_bar));
    gtk_header_bar_set_title(header_bar, title);
    gtk_header_bar_set_show_close_button(header_bar, TRUE);
    gtk_window_set_titlebar(window, GTK_WIDGET(header_bar));
  } else {
    gtk_window_set_title(window, title);
  }

  gtk_window_set_default_size(window, MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT);

  EngineView* view = engine_view_new(project);
  GdkRGBA background;
  gdk_rgba_parse(&background, "#000000");
  engine_view_set_background_color(view, &background);
  gtk_widget_show(GTK_WIDGET(view));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  return view;
}
