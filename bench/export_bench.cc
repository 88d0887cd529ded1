// links: tarvex_printing
// SPDX-License-Identifier: MIT
// A large list exported whole: 10,000 rows of six columns (a text, an
// integer, a real, a truth value, a date-time and a longer note) to PDF,
// XLSX and CSV, each built in memory as the save dialog gets it. Reports the
// document's size and the growth of the peak resident set while it is built
// (bench_support.h's PeakMemory).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/bench_support.h"
#include "core/l10n/app_localizations.h"
#include "core/printing/csv_exporter.h"
#include "core/printing/pdf_exporter.h"
#include "core/printing/xls_exporter.h"

namespace {

using tarvex::ExportTable;
using tarvex::ExportValue;

const ExportTable& exportBenchTable() {
  static const ExportTable table = [] {
    ExportTable made{{"Producto", "Cantidad", "Precio", "Activo", "Alta", "Nota"}, {}};
    const auto start = std::chrono::system_clock::from_time_t(1700000000);
    made.rows.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
      made.rows.push_back({std::string("Producto número ") + std::to_string(i), std::int64_t{i % 250},
                           1.25 * (i % 400), i % 3 == 0, start + std::chrono::hours(i),
                           i % 10 == 0 ? ExportValue(std::string("Reponer antes del viernes, proveedor habitual"))
                                       : ExportValue(std::monostate{})});
    }
    return made;
  }();
  return table;
}

template <class Build>
void runExportBench(benchmark::State& state, Build build) {
  tarvex::setDefaultLocaleName("es");
  const ExportTable& table = exportBenchTable();
  double peak = 0.0;
  bool peakReset = true;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const tarvex::bench::PeakMemory memory;
    bytes = build(table);
    peak = std::max(peak, memory.growthMegabytes());
    peakReset = peakReset && memory.resetWorked();
  }
  state.counters["rows"] = static_cast<double>(table.rows.size());
  state.counters["document_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["peak_rss_MB"] = peak;
  state.counters["peak_reset"] = peakReset ? 1 : 0;
}

void BM_ExportPdf(benchmark::State& state) {
  runExportBench(state, [](const ExportTable& table) {
    return tarvex::PdfExporter().build(table, std::string("Productos"), std::string("Sin filtros aplicados")).size();
  });
}
BENCHMARK(BM_ExportPdf)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ExportXlsx(benchmark::State& state) {
  runExportBench(state, [](const ExportTable& table) { return tarvex::XlsExporter().build(table).size(); });
}
BENCHMARK(BM_ExportXlsx)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ExportCsv(benchmark::State& state) {
  const tarvex::CsvExporter exporter;
  runExportBench(state, [&exporter](const ExportTable& table) { return exporter.exportTable(table).size(); });
}
BENCHMARK(BM_ExportCsv)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
