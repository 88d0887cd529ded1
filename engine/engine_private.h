// SPDX-License-Identifier: MIT
#pragma once
// Engine internals shared between the view, its registrars and its calls.
#include "engine/app_host.h"
#include "engine/engine_method_call.h"
#include "engine/engine_plugin_registrar.h"
#include "engine/engine_view.h"

G_BEGIN_DECLS

typedef void (*EngineCallDone)(EngineMethodCall* call, gpointer data);

EngineMethodCall* engine_method_call_new(const gchar* method, const gchar* args,
                                         TarvexPluginReply reply, void* user_data,
                                         EngineCallDone done, gpointer done_data);
// Delivers the answer at once; an unanswered call is answered "cancelled".
void engine_method_call_deliver_now(EngineMethodCall* self);

EnginePluginRegistrar* engine_plugin_registrar_new(EngineView* view, const gchar* name);

void engine_view_set_method_handler(EngineView* self, const gchar* plugin,
                                    EngineMethodHandler handler, gpointer user_data,
                                    GDestroyNotify destroy);
void engine_view_send_event(EngineView* self, const gchar* plugin, const gchar* event,
                            const gchar* payload_json);

G_END_DECLS
