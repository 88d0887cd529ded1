// SPDX-License-Identifier: MIT
#pragma once
// One call of a plug-in method by the application image. A plug-in that
// answers later keeps a reference; answers must be given on the main thread.
#include <glib-object.h>

G_BEGIN_DECLS

G_DECLARE_FINAL_TYPE(EngineMethodCall, engine_method_call, ENGINE, METHOD_CALL, GObject)

const gchar* engine_method_call_get_method(EngineMethodCall* self);
// The arguments as the image sent them: a JSON text.
const gchar* engine_method_call_get_args(EngineMethodCall* self);

// Each returns FALSE (and does nothing) when the call was answered already.
gboolean engine_method_call_respond(EngineMethodCall* self, const gchar* result_json);
gboolean engine_method_call_respond_error(EngineMethodCall* self, const gchar* code,
                                          const gchar* message);

G_END_DECLS
