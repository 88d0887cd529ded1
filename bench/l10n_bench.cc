// links: tarvex_l10n
// SPDX-License-Identifier: MIT
// What a screen pays for its texts: getting a catalogue, reading a text and
// building a message with arguments (its pattern parsed once per thread, on
// first use; BM_ParseAndFormat is that first call).
#include <benchmark/benchmark.h>

#include "core/l10n/app_localizations.h"
#include "core/l10n/message_catalogue.h"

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

void BM_ParseAndFormat(benchmark::State& state) {
  const auto& table = tarvex::l10n_detail::kMessageTable_ru;
  std::size_t index = 0;
  while (std::string_view(tarvex::l10n_detail::messageKeys()[index].name) != "sCantidadDeProductos") ++index;
  std::int64_t n = 0;
  for (auto _ : state) {
    const tarvex::l10n_detail::MessageArg args[] = {tarvex::l10n_detail::MessageArg::count("count", ++n % 100)};
    benchmark::DoNotOptimize(tarvex::l10n_detail::tryFormatMessage(table.texts[index], table.localeName, args));
  }
}
BENCHMARK(BM_ParseAndFormat);

void BM_TextArgumentMessage(benchmark::State& state) {
  tarvex::AppLocalizationsEn en;
  for (auto _ : state) {
    benchmark::DoNotOptimize(en.sBienvenidoArg0("Ana"));
  }
}
BENCHMARK(BM_TextArgumentMessage);

}  // namespace

BENCHMARK_MAIN();
