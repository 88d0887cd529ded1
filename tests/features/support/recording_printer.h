// SPDX-License-Identifier: MIT
#pragma once
// The shop's receipt printer in the widget tests: accepts every job, silent
// or through the dialog, and keeps its name and document. As a print server
// (`direct`) it lists `printers`, none at first: no printer is connected.
#include <cstdint>
#include <string>
#include <vector>

#include "core/printing/print_service.h"

namespace tarvex::widgettest {

class RecordingPrinter final : public PrintService {
 public:
  struct Job {
    std::string name;
    std::vector<std::uint8_t> pdf;
  };

  Task<PrintCapabilities> capabilities() override {
    co_return PrintCapabilities{.directPrint = direct, .canListPrinters = direct};
  }
  Task<std::vector<Printer>> listPrinters() override { co_return printers; }
  Task<PrintJobOutcome> printPdf(std::string, std::string jobName, std::vector<std::uint8_t> pdf, PageFormat) override {
    jobs.push_back({std::move(jobName), std::move(pdf)});
    co_return PrintJobOutcome{.accepted = true};
  }
  Task<PrintJobOutcome> printWithDialog(std::string jobName, std::vector<std::uint8_t> pdf, PageFormat) override {
    jobs.push_back({std::move(jobName), std::move(pdf)});
    co_return PrintJobOutcome{.accepted = true};
  }

  std::vector<std::string> jobNames() const {
    std::vector<std::string> names;
    for (const Job& job : jobs) names.push_back(job.name);
    return names;
  }

  std::vector<Job> jobs;
  bool direct = false;
  std::vector<Printer> printers;
};

}  // namespace tarvex::widgettest
