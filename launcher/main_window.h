// SPDX-License-Identifier: MIT
#pragma once
// The application's window as the launcher dresses it: its title (or a
// header bar under GNOME Shell and outside X11), its opening size, and the
// engine view the image draws in, on black until the image shows something.
// The screen tests open their windows through it too.
#include <gtk/gtk.h>

#include "engine/engine_view.h"

G_BEGIN_DECLS

#define MAIN_WINDOW_WIDTH 1280
#define MAIN_WINDOW_HEIGHT 720

// Fills `window` and gives the view it holds (owned by the window).
EngineView* main_window_fill(GtkWindow* window, EngineProject* project, const char* title);

G_END_DECLS
