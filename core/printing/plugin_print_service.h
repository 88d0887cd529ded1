// SPDX-License-Identifier: MIT
#pragma once
#include <memory>

#include "core/printing/print_service.h"

struct TarvexAppHost;

namespace tarvex {

/// The print service of the engine's "printing" plug-in (CUPS and the GTK
/// print dialog), reached over the host's plug-in calls.
std::shared_ptr<PrintService> pluginPrintService(TarvexAppHost* host);

}  // namespace tarvex
