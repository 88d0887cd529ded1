// SPDX-License-Identifier: MIT
#include "core/printing/printing_provider.h"

namespace tarvex {

// Supplies the CSV exporter and the exports' clock through providers, each value being made when
// its function runs, not when these constants are initialised.
const Provider<std::shared_ptr<CsvExporter>> csvExporterProvider([](Ref&) { return std::make_shared<CsvExporter>(); },
                                                                 {.name = "csvExporterProvider"});

const Provider<std::shared_ptr<Clock>> exportClockProvider([](Ref&) { return systemClock(); },
                                                           {.name = "exportClockProvider"});

}  // namespace tarvex
