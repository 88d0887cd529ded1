// SPDX-License-Identifier: MIT
#pragma once
// The system's printers (CUPS) and its print dialog. Plug-in "printing":
//   "capabilities" {} -> {"directPrint", "canListPrinters"}
//   "listPrinters" {} -> [{"url", "name", "model", "location", "comment",
//       "isDefault", "available"}]; [] when no print server answers, error
//       "unavailable" when the system has no CUPS library
//   "printPdf" {"printer": url, "jobName", "pdf": base64, "pageFormat"?}
//       -> {"accepted": true, "jobId"} or {"accepted": false, "message"};
//       error "unavailable" when no print server answers or the system has
//       no CUPS library
//   "printDialog" {"jobName", "pdf": base64, "pageFormat"?}
//       -> {"accepted"} (false when the dialog is cancelled) and "message"
//       when the job was refused
// "pageFormat" is {"width", "height"} in points; a null height (a receipt
// roll) leaves the length to the printer. A printer's url is its CUPS name,
// with "/instance" for an instance.
#include "engine/engine_plugin_registrar.h"

G_BEGIN_DECLS

#define PRINTING_PLUGIN_NAME "printing"

void printing_plugin_register_with_registrar(EnginePluginRegistrar* registrar);

G_END_DECLS
