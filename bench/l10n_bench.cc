// links: tarvex_l10n
// SPDX-License-Identifier: MIT
// What a screen pays for its texts: getting a catalogue, reading a text and
// building a plural message (ICU parses the pattern on every call).
#include <benchmark/benchmark.h>

#include "core/l10n/app_localizations.h"

namespace {

void BM_CurrentL10nAndText(benchmark::State& state) {
  tarvex::setDefaultLocaleName("es");
  for (auto _ : state) {
    auto l10n = tarvex::currentL10n();
    benchmark::DoNotOptimize(l10n->sCantidad().data());
  }
}
BENCHMARK(BM_CurrentL10nAndText);

void BM_PluralMessage(benchmark::State& state) {
  tarvex::AppLocalizationsRu ru;
  std::int64_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ru.sCantidadDeProductos(++n % 100));
  }
}
BENCHMARK(BM_PluralMessage);

void BM_CompactPluralMessage(benchmark::State& state) {
  tarvex::AppLocalizationsEs es;
  for (auto _ : state) {
    benchmark::DoNotOptimize(es.comandaReadyItems(1500));
  }
}
BENCHMARK(BM_CompactPluralMessage);

void BM_TextArgumentMessage(benchmark::State& state) {
  tarvex::AppLocalizationsEn en;
  for (auto _ : state) {
    benchmark::DoNotOptimize(en.sBienvenidoArg0("Ana"));
  }
}
BENCHMARK(BM_TextArgumentMessage);

}  // namespace

BENCHMARK_MAIN();
