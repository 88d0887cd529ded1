// SPDX-License-Identifier: MIT
#include "presentation/working_turn/close_turn_report.h"

#include "repositories/sales/sales_repository_provider.h"

namespace tarvex {

// Gives each turn id its own live Z report stream, taken from the watched sales repository, so a
// change of repository starts the stream again.
const Family<StreamProvider<ZReport>, std::string> closeTurnReportProvider(
    [](Ref& ref, const std::string& turnId) { return ref.watch(salesRepositoryProvider)->watchZReport(turnId); },
    {.autoDispose = true, .name = "closeTurnReportProvider"});

}  // namespace tarvex
