// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "core/async/task.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

/// Opens `uri` with the desktop's handler (linkLauncher()). When no handler
/// takes it, an error snackbar "No se pudo abrir el enlace" without actions;
/// when the attempt fails, the error notification with that text and the
/// error. Nothing is shown once `context` has left its window. Never throws.
Task<void> launchExternalUri(Gtk::Widget& context, std::string uri);

}  // namespace tarvex
