// links: tarvex_network PkgConfig::SOUP
// SPDX-License-Identifier: MIT
// The updater's download of a 100 MB archive from a local HTTPS server on the
// loopback (TLS included), streamed to disk and hashed as it arrives, then
// checked again from the file as the install does.
// - BM_DownloadAndVerify100MB: downloadInstaller + verifySha256. MB_per_s is
//   the whole road's rate; hash_MB_per_s the file check's alone;
//   peak_rss_MB the growth of the process's peak resident set over one run
//   (the server's body is made before it and served without a copy).
// Goal: at least 200 MB/s of hashing and a growth under 20 MB.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench_support.h"
#include "network/update/https_update_service.h"
#include "network/update/update_test_server.h"

namespace {

using namespace tarvex;
using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t kUpdateBenchBytes = 100 * 1024 * 1024;

void BM_DownloadAndVerify100MB(benchmark::State& state) {
  bench::BenchFolder folder;
  const std::filesystem::path root = folder.file("");
  testing::UpdateTestServer server(root);
  testing::UpdateReleaseKey key;
  std::string archive(kUpdateBenchBytes, '\0');
  for (std::size_t i = 0; i < archive.size(); ++i) archive[i] = static_cast<char>((i * 2654435761u) >> 13);
  const std::string hash = testing::sha256Hex(archive);
  server.answer("/a.zip", {.staticBody = archive.data(), .staticSize = archive.size()});
  const UpdateManifest manifest("1.4.0", {}, {{"linux", server.origin() + "/a.zip"}}, {{"linux", hash}}, std::nullopt,
                                false);
  HttpsUpdateOptions options;
  options.manifestUrl = server.origin() + "/version.json";
  options.publicKeyHex = key.publicKeyHex();
  options.currentVersion = "1.3.0";
  options.downloadFolder = root / "downloads";
  options.installFolder = root / "install";
  options.trustedPin = server.pin();
  HttpsUpdateService service(options);
  double peak = 0;
  double hashSeconds = 0;
  double totalSeconds = 0;
  for (auto _ : state) {
    bench::PeakMemory memory;
    const auto start = SteadyClock::now();
    const std::filesystem::path file = bench::runOnMainLoop(service.downloadInstaller(manifest, [](double) {}));
    const auto downloaded = SteadyClock::now();
    const bool verified = bench::runOnMainLoop(service.verifySha256(file, hash));
    const auto end = SteadyClock::now();
    if (!verified) state.SkipWithError("hash refused");
    peak = std::max(peak, memory.growthMegabytes());
    hashSeconds += std::chrono::duration<double>(end - downloaded).count();
    totalSeconds += std::chrono::duration<double>(end - start).count();
  }
  const double megabytes = static_cast<double>(kUpdateBenchBytes) / (1024.0 * 1024.0) * state.iterations();
  state.counters["MB_per_s"] = megabytes / totalSeconds;
  state.counters["hash_MB_per_s"] = megabytes / hashSeconds;
  state.counters["peak_rss_MB"] = peak;
}
BENCHMARK(BM_DownloadAndVerify100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
