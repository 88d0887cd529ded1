// links: tarvex_network
// SPDX-License-Identifier: MIT
// A backup of a shop database with 50,000 sale lines (10,000 sales of 5 lines
// in one turn), made by BackupService as the settings make it.
// - BM_ExportBackup: exportBackup (the snapshot read in one transaction, the
//   file's JSON written and compressed a row at a time). file_MB is the
//   file's size; peak_rss_MB the largest growth of the process's peak
//   resident set over one export (see PeakMemory).
// - BM_ImportBackupReplace: importBackup of that file in replace mode over
//   the same database (decode, every row checked, one transaction).
// - BM_ImportRefusedBomb: importBackup of a small file that inflates far
//   (refused): /0 is 0.3 MB holding one text of 300 MB, /1 about 1 MB of
//   rows past 1 GB. peak_rss_MB as above, file_MB the file, text_MB what it
//   inflates to.
// BM_ImportBackupReplace also reports text_MB, the file's inflated size.
// Google Benchmark's Time is the mean; the counters give the median and the
// 90th percentile of the runs in milliseconds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <exception>
#include <memory>
#include <vector>

#include "bench_support.h"
#include "core/security/password_hasher.h"
#include "data/database/app_database.h"
#include "data/tables/users.h"
#include "network/backup/backup_gzip.h"
#include "network/backup/backup_service.h"
#include "sale_history.h"

namespace {

using namespace tarvex;
using bench::BenchFolder;
using bench::runOnMainLoop;
using SteadyClock = std::chrono::steady_clock;

class BackupBenchShop {
 public:
  BackupBenchShop() {
    runOnMainLoop(database_->users().insert(
        UsersCompanion::insert("ana", PasswordHasher::hash("secret"), {.id = "u-ana", .role = UserRole::admin})));
    bench::seedSaleHistory(*database_, "u-ana");
  }
  ~BackupBenchShop() { runOnMainLoop(database_->close()); }

  BackupService& service() { return service_; }

 private:
  BenchFolder folder_;
  std::shared_ptr<AppDatabase> database_ =
      std::make_shared<AppDatabase>(AppDatabase::Options{folder_.file("shop.sqlite"), nullptr, false});
  BackupService service_{database_, BackupServiceOptions{.appVersion = [] { return std::string("bench"); }}};
};

void reportMilliseconds(benchmark::State& state, const std::vector<double>& milliseconds) {
  state.counters["median_ms"] = bench::percentile(milliseconds, 0.5);
  state.counters["p90_ms"] = bench::percentile(milliseconds, 0.9);
}

void BM_ExportBackup(benchmark::State& state) {
  BackupBenchShop shop;
  std::vector<double> milliseconds;
  double peak = 0;
  std::size_t size = 0;
  for (auto _ : state) {
    const bench::PeakMemory memory;
    const auto start = SteadyClock::now();
    const Bytes file = runOnMainLoop(shop.service().exportBackup());
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    state.SetIterationTime(seconds);
    milliseconds.push_back(seconds * 1000.0);
    peak = std::max(peak, memory.growthMegabytes());
    size = file.size();
  }
  reportMilliseconds(state, milliseconds);
  state.counters["file_MB"] = static_cast<double>(size) / (1024.0 * 1024.0);
  state.counters["peak_rss_MB"] = peak;
}
BENCHMARK(BM_ExportBackup)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ImportBackupReplace(benchmark::State& state) {
  BackupBenchShop shop;
  const Bytes file = runOnMainLoop(shop.service().exportBackup());
  std::vector<double> milliseconds;
  for (auto _ : state) {
    const auto start = SteadyClock::now();
    runOnMainLoop(shop.service().importBackup(file, BackupImportMode::replace));
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    state.SetIterationTime(seconds);
    milliseconds.push_back(seconds * 1000.0);
  }
  reportMilliseconds(state, milliseconds);
  state.counters["text_MB"] = static_cast<double>(gunzip(file, std::size_t{4} << 30).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ImportBackupReplace)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// A small file whose text is `head`, then `piece` over and over until the
// text passes `textBytes`, then `tail`.
Bytes bombFile(const std::string& head, const std::string& piece, std::size_t textBytes, const std::string& tail) {
  GzipWriter writer;
  writer.append(head);
  std::string block;
  while (block.size() < (std::size_t{1} << 20)) block += piece;
  for (std::size_t written = head.size(); written < textBytes; written += block.size()) writer.append(block);
  writer.append(tail);
  return writer.finish();
}

void BM_ImportRefusedBomb(benchmark::State& state) {
  constexpr std::size_t kMegabyte = std::size_t{1} << 20;
  const bool rows = state.range(0) == 1;
  const std::size_t textBytes = rows ? 1100 * kMegabyte : 300 * kMegabyte;
  const std::string head = R"({"formatVersion": 1, "schemaVersion": 57, "tables": {"areas": [)";
  const Bytes file = rows ? bombFile(head + R"({"id": "a0", "name": "Cocina"})", R"(,{"id": "a1", "name": "Barra"})",
                                     textBytes, "]}}")
                          : bombFile(head + R"({"id": "a0", "name": ")", "xxxxxxxx", textBytes, R"("}]}})");
  BackupBenchShop shop;
  std::vector<double> milliseconds;
  double peak = 0;
  for (auto _ : state) {
    const bench::PeakMemory memory;
    const auto start = SteadyClock::now();
    try {
      runOnMainLoop(shop.service().importBackup(file, BackupImportMode::replace));
      state.SkipWithError("the bomb was imported");
    } catch (const std::exception&) {  // refused (an earlier build failed some in the apply instead)
    }
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    state.SetIterationTime(seconds);
    milliseconds.push_back(seconds * 1000.0);
    peak = std::max(peak, memory.growthMegabytes());
  }
  reportMilliseconds(state, milliseconds);
  state.counters["file_MB"] = static_cast<double>(file.size()) / static_cast<double>(kMegabyte);
  state.counters["text_MB"] = static_cast<double>(textBytes) / static_cast<double>(kMegabyte);
  state.counters["peak_rss_MB"] = peak;
}
BENCHMARK(BM_ImportRefusedBomb)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
