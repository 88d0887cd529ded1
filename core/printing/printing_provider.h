// SPDX-License-Identifier: MIT
#pragma once
#include <memory>

#include "core/async/clock.h"
#include "core/printing/csv_exporter.h"
#include "core/providers/provider.h"

namespace tarvex {

/// The one CSV exporter, made at the first read and kept.
extern const Provider<std::shared_ptr<CsvExporter>> csvExporterProvider;

/// The time the exports stamp into their file names and the pre-sale
/// tickets into their job names (the system clock);
/// tests override it with a clock of their own.
extern const Provider<std::shared_ptr<Clock>> exportClockProvider;

}  // namespace tarvex
