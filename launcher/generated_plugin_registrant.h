// SPDX-License-Identifier: MIT
#pragma once
// Registers the native plug-ins with the engine's plug-in registry.
#include "engine/engine_plugin_registry.h"

G_BEGIN_DECLS

void fl_register_plugins(EnginePluginRegistry* registry);

G_END_DECLS
