// SPDX-License-Identifier: MIT
#include "engine/engine_private.h"

// Ties a plug-in's name to the view and forwards its requests there. Setting a handler or sending
// an event passes the stored name along, so the plug-in need not repeat it. The view pointer is
// weak: GObject sets it to NULL when the view goes away, and the functions that use it test it
// first.
struct _EnginePluginRegistrar {
  GObject parent_instance;
  gchar* name;
  EngineView* view;  // weak
};

G_DEFINE_TYPE(EnginePluginRegistrar, engine_plugin_registrar, G_TYPE_OBJECT)

static void engine_plugin_registrar_dispose(GObject* object) {
  EnginePluginRegistrar* self = ENGINE_PLUGIN_REGISTRAR(object);
  if (self->view != NULL) {
    // The view has recorded the address of this field. Without the removal it would later write
    // NULL into a registrar that is already freed.
    g_object_remove_weak_pointer(G_OBJECT(self->view), (gpointer*)&self->view);
    // Dispose may run more than once; the NULL makes a second run skip this block.
    self->view = NULL;
  }
  G_OBJECT_CLASS(engine_plugin_registrar_parent_class)->dispose(object);
}

static void engine_plugin_registrar_finalize(GObject* object) {
  // Freed here and not in dispose, so the name can still be read between the two.
  g_free(ENGINE_PLUGIN_REGISTRAR(object)->name);
  G_OBJECT_CLASS(engine_plugin_registrar_parent_class)->finalize(object);
}

static void engine_plugin_registrar_class_init(EnginePluginRegistrarClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = engine_plugin_registrar_dispose;
  G_OBJECT_CLASS(klass)->finalize = engine_plugin_registrar_finalize;
}

static void engine_plugin_registrar_init(EnginePluginRegistrar* self) { (void)self; }

EnginePluginRegistrar* engine_plugin_registrar_new(EngineView* view, const gchar* name) {
  EnginePluginRegistrar* self = g_object_new(engine_plugin_registrar_get_type(), NULL);
  self->name = g_strdup(name);
  self->view = view;
  // No reference is taken, so a registrar that outlives the view does not keep it alive.
  g_object_add_weak_pointer(G_OBJECT(view), (gpointer*)&self->view);
  return self;
}

const gchar* engine_plugin_registrar_get_name(EnginePluginRegistrar* self) {
  g_return_val_if_fail(ENGINE_IS_PLUGIN_REGISTRAR(self), NULL);
  return self->name;
}

GtkWidget* engine_plugin_registrar_get_view(EnginePluginRegistrar* self) {
  g_return_val_if_fail(ENGINE_IS_PLUGIN_REGISTRAR(self), NULL);
  return self->view != NULL ? GTK_WIDGET(self->view) : NULL;
}

void engine_plugin_registrar_set_method_handler(EnginePluginRegistrar* self,
                                                EngineMethodHandler handler,
                                                gpointer user_data, GDestroyNotify destroy) {
  g_return_if_fail(ENGINE_IS_PLUGIN_REGISTRAR(self));
  if (self->view == NULL) {
    // The caller handed over user_data with this call. With no view left to take it, it is
    // released here, or it would leak.
    if (destroy != NULL) destroy(user_data);
    return;
  }
  engine_view_set_method_handler(self->view, self->name, handler, user_data, destroy);
}

void engine_plugin_registrar_send_event(EnginePluginRegistrar* self, const gchar* event,
                                        const gchar* payload_json) {
  g_return_if_fail(ENGINE_IS_PLUGIN_REGISTRAR(self));
  // Once the view is gone the event is dropped silently.
  if (self->view != NULL) engine_view_send_event(self->view, self->name, event, payload_json);
}
