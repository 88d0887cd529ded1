// SPDX-License-Identifier: MIT
// A device that pays payroll runs in a process of its own, for the test that
// kills it during a payment: opens (or creates) FOLDER/db.sqlite with the
// employee "u-ana", then creates and pays RUNS runs of three lines each
// through the payroll repository, as the run page does, printing "PAID <run
// id>" after each payment; it kills itself (SIGKILL, as kill -9 does)
// KILL_DELAY_US microseconds after its start, wherever the payments are by
// then, and ends with "DONE" when it was not killed first.
//
//   payroll_pay_process FOLDER RUNS KILL_DELAY_US
#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "core/async/spawn.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/tables/users.h"
#include "repositories/payroll/payroll_repository_provider.h"

namespace tarvex {
namespace {

Task<void> payRuns(ProviderContainer& container, std::shared_ptr<AppDatabase> database, int runs, GMainLoop* loop) {
  auto ana = database->customStatement(
      "INSERT OR IGNORE INTO users (id, name, password, role) VALUES ('u-ana', 'ana', 'x', 'cashier')");
  co_await std::move(ana);
  std::shared_ptr<PayrollRepository> payroll = container.read(payrollRepositoryProvider);
  const std::string prefix = std::to_string(::getpid()) + "-";
  for (int i = 0; i < runs; ++i) {
    const std::string id = prefix + std::to_string(i);
    std::vector<PayrollItemsCompanion> lines{PayrollItemsCompanion::insert("", PayrollConcept::fixedSalary, 1000),
                                             PayrollItemsCompanion::insert("", PayrollConcept::hours, 12.5 * i),
                                             PayrollItemsCompanion::insert("", PayrollConcept::bonus, 50)};
    auto creating = payroll->createRun(PayrollRunsCompanion::insert("u-ana", DateTime::fromSeconds(1000 + i),
                                                                    DateTime::fromSeconds(2000 + i),
                                                                    PayrollStatus::confirmed, {.id = id}),
                                       std::move(lines));
    co_await std::move(creating);
    auto paying = payroll->payRun(id, "Nómina " + id);
    co_await std::move(paying);
    std::cout << "PAID " << id << std::endl;
  }
  std::cout << "DONE" << std::endl;
  g_main_loop_quit(loop);
}

}  // namespace
}  // namespace tarvex

int main(int argc, char** argv) {
  using namespace tarvex;
  if (argc < 4) {
    std::cerr << "usage: payroll_pay_process FOLDER RUNS KILL_DELAY_US\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  setUncaughtErrorHandler([loop](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      std::cerr << "payroll_pay_process: " << e.what() << std::endl;
    }
    g_main_loop_quit(loop);
  });
  auto database = std::make_shared<AppDatabase>(AppDatabase::Options{(folder / "db.sqlite").string(), nullptr, false});
  ProviderContainer container({databaseProvider.overrideWithValue(database)});
  const long long killDelay = std::atoll(argv[3]);
  if (killDelay > 0) {
    std::thread([killDelay] {
      std::this_thread::sleep_for(std::chrono::microseconds(killDelay));
      ::kill(::getpid(), SIGKILL);
    }).detach();
  }
  spawn(payRuns(container, database, std::atoi(argv[2]), loop));
  g_main_loop_run(loop);
  return 0;
}
