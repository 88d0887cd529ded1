// SPDX-License-Identifier: MIT
#pragma once
// What plug-in registration needs of the engine: a registrar per plug-in name.
#include <glib-object.h>

#include "engine/engine_plugin_registrar.h"

G_BEGIN_DECLS

G_DECLARE_INTERFACE(EnginePluginRegistry, engine_plugin_registry, ENGINE, PLUGIN_REGISTRY,
                    GObject)

struct _EnginePluginRegistryInterface {
  GTypeInterface parent_iface;
  EnginePluginRegistrar* (*get_registrar_for_plugin)(EnginePluginRegistry* self,
                                                     const gchar* name);
};

// Returns a new reference.
EnginePluginRegistrar* engine_plugin_registry_get_registrar_for_plugin(
    EnginePluginRegistry* self, const gchar* name);

G_END_DECLS
