// SPDX-License-Identifier: MIT
#include "engine/engine_private.h"

// Carries one plug-in call and brings its answer back to the image in two steps. A respond
// function stores copies of the answer and queues an idle source; when that source runs, the reply
// callback is called and then the done callback. The answered flag lets only the first answer
// count, and delivered keeps the callbacks from running twice. engine_method_call_deliver_now
// skips the wait for the idle source.
struct _EngineMethodCall {
  GObject parent_instance;
  gchar* method;
  gchar* args;
  TarvexPluginReply reply;
  void* user_data;
  EngineCallDone done;
  gpointer done_data;
  gboolean answered;
  gboolean delivered;
  gchar* result;
  gchar* error_code;
  gchar* error_message;
  guint idle_id;
};

G_DEFINE_TYPE(EngineMethodCall, engine_method_call, G_TYPE_OBJECT)

static void engine_method_call_finalize(GObject* object) {
  EngineMethodCall* self = ENGINE_METHOD_CALL(object);
  g_free(self->method);
  g_free(self->args);
  g_free(self->result);
  g_free(self->error_code);
  g_free(self->error_message);
  G_OBJECT_CLASS(engine_method_call_parent_class)->finalize(object);
}

static void engine_method_call_class_init(EngineMethodCallClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = engine_method_call_finalize;
}

static void engine_method_call_init(EngineMethodCall* self) { (void)self; }

EngineMethodCall* engine_method_call_new(const gchar* method, const gchar* args,
                                         TarvexPluginReply reply, void* user_data,
                                         EngineCallDone done, gpointer done_data) {
  EngineMethodCall* self = g_object_new(engine_method_call_get_type(), NULL);
  self->method = g_strdup(method);
  // The getter can thus hand plug-ins a JSON text even when the image passed NULL.
  self->args = g_strdup(args != NULL ? args : "{}");
  self->reply = reply;
  self->user_data = user_data;
  self->done = done;
  self->done_data = done_data;
  return self;
}

const gchar* engine_method_call_get_method(EngineMethodCall* self) {
  g_return_val_if_fail(ENGINE_IS_METHOD_CALL(self), NULL);
  return self->method;
}

const gchar* engine_method_call_get_args(EngineMethodCall* self) {
  g_return_val_if_fail(ENGINE_IS_METHOD_CALL(self), NULL);
  return self->args;
}

static void deliver(EngineMethodCall* self) {
  if (self->delivered) return;
  // Set before the callbacks run, so a delivery started from inside one of them returns at once.
  self->delivered = TRUE;
  if (self->idle_id != 0) {
    // Reached when delivery comes ahead of the queued source. Removing the source also releases
    // the reference it holds on the call.
    g_source_remove(self->idle_id);
    self->idle_id = 0;
  }
  if (self->reply != NULL)
    self->reply(self->result, self->error_code, self->error_message, self->user_data);
  if (self->done != NULL) self->done(self, self->done_data);
}

static gboolean deliver_on_idle(gpointer data) {
  EngineMethodCall* self = data;
  // The source is running now and ends through G_SOURCE_REMOVE, so deliver() must not find its id
  // and remove it as well.
  self->idle_id = 0;
  deliver(self);
  return G_SOURCE_REMOVE;
}

static gboolean answer(EngineMethodCall* self, const gchar* result, const gchar* code,
                       const gchar* message) {
  if (self->answered) {
    g_warning("plug-in method %s answered twice; the second answer is dropped", self->method);
    return FALSE;
  }
  self->answered = TRUE;
  // g_strdup passes NULL through, so the NULLs chosen by the callers reach the reply and tell a
  // result from an error.
  self->result = g_strdup(result);
  self->error_code = g_strdup(code);
  self->error_message = g_strdup(message);
  // Never answer from inside the image's own call.
  self->idle_id = g_idle_add_full(G_PRIORITY_DEFAULT, deliver_on_idle, g_object_ref(self),
                                  g_object_unref);
  return TRUE;
}

gboolean engine_method_call_respond(EngineMethodCall* self, const gchar* result_json) {
  g_return_val_if_fail(ENGINE_IS_METHOD_CALL(self), FALSE);
  // A missing result becomes the JSON text "null", so the reply still sees a non-NULL result and
  // takes it as success.
  return answer(self, result_json != NULL ? result_json : "null", NULL, NULL);
}

gboolean engine_method_call_respond_error(EngineMethodCall* self, const gchar* code,
                                          const gchar* message) {
  g_return_val_if_fail(ENGINE_IS_METHOD_CALL(self), FALSE);
  return answer(self, NULL, code != NULL ? code : "failed", message != NULL ? message : "");
}

void engine_method_call_deliver_now(EngineMethodCall* self) {
  // answer() queues an idle source even here; deliver() removes it again, so the callbacks run
  // within this call.
  if (!self->answered) answer(self, NULL, "cancelled", "the view was destroyed before the plug-in answered");
  // deliver() may drop the idle source's reference before it calls back, so this one keeps the
  // call alive until it returns.
  g_object_ref(self);
  deliver(self);
  g_object_unref(self);
}
