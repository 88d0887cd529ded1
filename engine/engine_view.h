// SPDX-License-Identifier: MIT
#pragma once
// The widget that runs the application image and holds what it builds. It
// is also the plug-in registry.
//
// Once realized (and after the plug-ins are registered, on the next idle) it
// loads the image and calls its entry point. When the image's widgets are in
// place it emits "image-ready", so that the window can be shown only when
// there is something to show; the window's first paint lays them out and
// draws them, and then the view emits "first-frame".
//
// Signals:
//  "image-ready" (EngineView*): once, when the image's first screen is in place.
//  "first-frame" (EngineView*): once, after the first paint that drew the image
//    in a shown window.
//  "start-failed" (EngineView*, GError*) -> gboolean: the image could not be
//    loaded or started. When no handler returns TRUE the message goes to
//    stderr and the process exits with status 1.
#include <gtk/gtk.h>

#include "engine/engine_plugin_registry.h"
#include "engine/engine_project.h"

G_BEGIN_DECLS

G_DECLARE_FINAL_TYPE(EngineView, engine_view, ENGINE, VIEW, GtkBin)

#define ENGINE_ERROR (engine_error_quark())
GQuark engine_error_quark(void);
typedef enum { ENGINE_ERROR_IMAGE_MISSING, ENGINE_ERROR_IMAGE_BROKEN, ENGINE_ERROR_START_FAILED } EngineError;

EngineView* engine_view_new(EngineProject* project);
void engine_view_set_background_color(EngineView* self, const GdkRGBA* color);

G_END_DECLS
