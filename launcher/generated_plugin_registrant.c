// SPDX-License-Identifier: MIT
#include "launcher/generated_plugin_registrant.h"

#include "engine/plugins/file_drop_plugin.h"
#include "engine/plugins/printing_plugin.h"
#include "engine/plugins/url_launcher_plugin.h"

// Gives each plug-in listed here its own registrar: register_plugin asks the registry for one
// under the plug-in's name and passes it to that plug-in's registration function.
typedef void (*RegisterPlugin)(EnginePluginRegistrar* registrar);

static void register_plugin(EnginePluginRegistry* registry, const gchar* name,
                            RegisterPlugin register_with_registrar) {
  // g_autoptr drops this reference on return, so a plug-in that keeps the registrar needs its own.
  g_autoptr(EnginePluginRegistrar) registrar =
      engine_plugin_registry_get_registrar_for_plugin(registry, name);
  register_with_registrar(registrar);
}

void fl_register_plugins(EnginePluginRegistry* registry) {
  register_plugin(registry, FILE_DROP_PLUGIN_NAME, file_drop_plugin_register_with_registrar);
  register_plugin(registry, PRINTING_PLUGIN_NAME, printing_plugin_register_with_registrar);
  register_plugin(registry, URL_LAUNCHER_PLUGIN_NAME, url_launcher_plugin_register_with_registrar);
}
