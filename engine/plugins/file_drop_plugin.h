// SPDX-License-Identifier: MIT
#pragma once
// Files dropped on the window, delivered to the image as events of the
// plug-in "file_drop" (no methods):
//   "entered" {"x", "y"} and "updated" {"x", "y"} while a file drag moves over
//   the view (view coordinates); "exited" {} when it leaves, and also right
//   before a drop lands; "dropped" {"paths": [absolute paths], "x", "y"}.
// Only local files count: other URIs in a drop are left out, and a drop with
// no local file sends no "dropped".
#include "engine/engine_plugin_registrar.h"

G_BEGIN_DECLS

#define FILE_DROP_PLUGIN_NAME "file_drop"

void file_drop_plugin_register_with_registrar(EnginePluginRegistrar* registrar);

G_END_DECLS
