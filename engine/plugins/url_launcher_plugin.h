// SPDX-License-Identifier: MIT
#pragma once
// Opens links with the system's handler. Plug-in "url_launcher":
//   "launch" {"url"} -> true once the handler has started; an error
//   "unavailable" when no handler takes the link, "bad_args" when the text is
//   not a URI.
#include "engine/engine_plugin_registrar.h"

G_BEGIN_DECLS

#define URL_LAUNCHER_PLUGIN_NAME "url_launcher"

void url_launcher_plugin_register_with_registrar(EnginePluginRegistrar* registrar);

G_END_DECLS
