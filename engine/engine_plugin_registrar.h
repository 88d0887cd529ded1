// SPDX-License-Identifier: MIT
#pragma once
// A plug-in's handle on the engine: its view, its method handler and its
// events to the image. One per plug-in name.
#include <gtk/gtk.h>

#include "engine/engine_method_call.h"

G_BEGIN_DECLS

G_DECLARE_FINAL_TYPE(EnginePluginRegistrar, engine_plugin_registrar, ENGINE, PLUGIN_REGISTRAR,
                     GObject)

typedef void (*EngineMethodHandler)(EngineMethodCall* call, gpointer user_data);

const gchar* engine_plugin_registrar_get_name(EnginePluginRegistrar* self);
// NULL once the view is gone.
GtkWidget* engine_plugin_registrar_get_view(EnginePluginRegistrar* self);

// The handler answers every call of this plug-in; destroy frees user_data when
// the view goes away or another handler replaces this one.
void engine_plugin_registrar_set_method_handler(EnginePluginRegistrar* self,
                                                EngineMethodHandler handler,
                                                gpointer user_data, GDestroyNotify destroy);

// Delivers an event to every subscriber of this plug-in, at once.
void engine_plugin_registrar_send_event(EnginePluginRegistrar* self, const gchar* event,
                                        const gchar* payload_json);

G_END_DECLS
