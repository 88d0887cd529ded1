// SPDX-License-Identifier: MIT
#include "engine/plugins/file_drop_plugin.h"

#include <nlohmann/json.hpp>

#include "engine/plugins/plugin_call.h"

namespace {

using Json = nlohmann::ordered_json;

// Turns GTK drag signals on the view into plug-in events for the image. Registration makes the
// view a drop target for URIs and gives one FileDrop to the three signal handlers and to the
// method handler, whose destroy function frees it. Motion and leave share dragInside to tell a
// drag's entry from its later moves, and dropped URIs are reduced to file paths before they are
// sent. The events are sent inside logFailures, so that no exception reaches GTK.
struct FileDrop {
  EnginePluginRegistrar* registrar;
  GtkWidget* view;  // weak
  bool dragInside = false;
};

void send(FileDrop* self, const char* event, const Json& payload) {
  engine_plugin_registrar_send_event(self->registrar, event, engine_plugins::jsonText(payload).c_str());
}

gboolean onDragMotion(GtkWidget*, GdkDragContext*, gint x, gint y, guint, gpointer data) {
  auto* self = static_cast<FileDrop*>(data);
  engine_plugins::logFailures("file_drop drag-motion", [&] {
    send(self, self->dragInside ? "updated" : "entered", Json{{"x", x}, {"y", y}});
  });
  // Set outside the guarded body, so a failed send does not make the next motion count as an entry
  // again.
  self->dragInside = true;
  // GTK_DEST_DEFAULT_MOTION already sets the drag status, so nothing is claimed here.
  return FALSE;
}

void onDragLeave(GtkWidget*, GdkDragContext*, guint, gpointer data) {
  auto* self = static_cast<FileDrop*>(data);
  // A leave with no motion before it is not reported.
  if (!self->dragInside) return;
  self->dragInside = false;
  engine_plugins::logFailures("file_drop drag-leave", [&] { send(self, "exited", Json::object()); });
}

void onDragDataReceived(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData* data,
                        guint, guint, gpointer userData) {
  auto* self = static_cast<FileDrop*>(userData);
  engine_plugins::logFailures("file_drop drag-data-received", [&] {
    g_auto(GStrv) uris = gtk_selection_data_get_uris(data);
    Json paths = Json::array();
    for (gchar** uri = uris; uri != nullptr && *uri != nullptr; ++uri) {
      // Gives NULL for a URI that is not of the file scheme, such as an http one, which is then
      // skipped.
      g_autofree gchar* path = g_filename_from_uri(*uri, nullptr, nullptr);
      if (path == nullptr) continue;
      // The image gets paths as JSON text: a name that is not UTF-8 cannot
      // be passed on unchanged, so it is left out rather than altered.
      if (!g_utf8_validate(path, -1, nullptr)) {
        g_autofree gchar* shown = g_filename_display_name(path);
        g_warning("file_drop: left out \"%s\", whose name is not UTF-8", shown);
        continue;
      }
      paths.push_back(path);
    }
    // The toolkit finishes the drop itself (the destination is set up with
    // GTK_DEST_DEFAULT_DROP).
    if (!paths.empty()) send(self, "dropped", Json{{"paths", paths}, {"x", x}, {"y", y}});
  });
}

void handleMethod(EngineMethodCall* call, gpointer) {
  engine_plugins::respondNoMethod(call, FILE_DROP_PLUGIN_NAME);
}

void destroy(gpointer data) {
  auto* self = static_cast<FileDrop*>(data);
  // The weak pointer has set this to NULL if the widget went first; there is then nothing to
  // disconnect.
  if (self->view != nullptr) {
    g_signal_handlers_disconnect_by_data(self->view, self);
    // GLib holds the address of the view field, so this must happen before the delete.
    g_object_remove_weak_pointer(G_OBJECT(self->view), reinterpret_cast<gpointer*>(&self->view));
  }
  g_object_unref(self->registrar);
  delete self;
}

}  // namespace

void file_drop_plugin_register_with_registrar(EnginePluginRegistrar* registrar) {
  GtkWidget* view = engine_plugin_registrar_get_view(registrar);
  if (view == nullptr) return;
  engine_plugins::logFailures("registering the file_drop plug-in", [&] {
    auto* self = new FileDrop{ENGINE_PLUGIN_REGISTRAR(g_object_ref(registrar)), view, false};
    g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&self->view));

    gtk_drag_dest_set(view, static_cast<GtkDestDefaults>(GTK_DEST_DEFAULT_MOTION | GTK_DEST_DEFAULT_DROP),
                      nullptr, 0, GDK_ACTION_COPY);
    gtk_drag_dest_add_uri_targets(view);
    g_signal_connect(view, "drag-motion", G_CALLBACK(onDragMotion), self);
    g_signal_connect(view, "drag-leave", G_CALLBACK(onDragLeave), self);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(onDragDataReceived), self);
    // Passes ownership of self to the registration, which frees it through destroy.
    engine_plugins::setMethodHandler(registrar, handleMethod, self, destroy);
  });
}
