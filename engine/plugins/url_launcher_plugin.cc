// SPDX-License-Identifier: MIT
#include "engine/plugins/url_launcher_plugin.h"

#include <string>

#include "engine/plugins/plugin_call.h"

namespace {

// Hands a URI to the desktop's default application through GIO and answers the method call once
// the outcome is known. handleMethod picks the method, launch checks the arguments and starts the
// launch, and onLaunched sends the answer later. The call holds an extra reference from launch to
// onLaunched, so it outlives the handler's return.
void onLaunched(GObject*, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<EngineMethodCall*>(data);
  engine_plugins::answerFailures(call, [&] {
    g_autoptr(GError) error = nullptr;
    if (g_app_info_launch_default_for_uri_finish(result, &error)) {
      engine_method_call_respond(call, "true");
    } else {
      std::string message = std::string("the link could not be opened: ") + error->message;
      engine_method_call_respond_error(call, "unavailable", message.c_str());
    }
  });
  // Drops the reference launch took. It comes last because the lambda above still uses the call.
  g_object_unref(call);
}

void launch(EngineMethodCall* call, GtkWidget* view) {
  auto args = engine_plugins::objectArgs(call);
  if (!args) return;
  auto url = engine_plugins::textArg(call, *args, "url");
  if (!url) return;
  g_autoptr(GError) error = nullptr;
  // The URI must be absolute: "readme.txt" has no scheme, so it ends here as bad_args.
  if (!g_uri_is_valid(url->c_str(), G_URI_FLAGS_NONE, &error)) {
    std::string message = "\"" + *url + "\" is not a link: " + error->message;
    engine_method_call_respond_error(call, "bad_args", message.c_str());
    return;
  }
  g_autoptr(GdkAppLaunchContext) context =
      view != nullptr ? gdk_display_get_app_launch_context(gtk_widget_get_display(view)) : nullptr;
  g_app_info_launch_default_for_uri_async(url->c_str(), G_APP_LAUNCH_CONTEXT(context), nullptr,
                                          onLaunched, g_object_ref(call));
}

void handleMethod(EngineMethodCall* call, gpointer data) {
  auto* registrar = static_cast<EnginePluginRegistrar*>(data);
  if (g_strcmp0(engine_method_call_get_method(call), "launch") == 0)
    launch(call, engine_plugin_registrar_get_view(registrar));
  else
    engine_plugins::respondNoMethod(call, URL_LAUNCHER_PLUGIN_NAME);
}

}  // namespace

void url_launcher_plugin_register_with_registrar(EnginePluginRegistrar* registrar) {
  engine_plugins::logFailures("registering the url_launcher plug-in", [&] {
    // The handler's data owns a reference to the registrar, and g_object_unref is its matching
    // release.
    engine_plugins::setMethodHandler(registrar, handleMethod, g_object_ref(registrar), g_object_unref);
  });
}
