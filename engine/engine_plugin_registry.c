// SPDX-License-Identifier: MIT
#include "engine/engine_plugin_registry.h"

// Defines the interface that hands out a registrar by plug-in name; the public function checks its
// arguments, then calls the implementing type's own function.
G_DEFINE_INTERFACE(EnginePluginRegistry, engine_plugin_registry, G_TYPE_OBJECT)

static void engine_plugin_registry_default_init(EnginePluginRegistryInterface* iface) {
  (void)iface;
}

EnginePluginRegistrar* engine_plugin_registry_get_registrar_for_plugin(
    EnginePluginRegistry* self, const gchar* name) {
  g_return_val_if_fail(ENGINE_IS_PLUGIN_REGISTRY(self), NULL);
  g_return_val_if_fail(name != NULL, NULL);
  // The default init sets nothing, so an implementing type must fill this slot.
  return ENGINE_PLUGIN_REGISTRY_GET_IFACE(self)->get_registrar_for_plugin(self, name);
}
