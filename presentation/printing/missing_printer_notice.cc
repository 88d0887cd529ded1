// SPDX-License-Identifier: MIT
#include "presentation/printing/missing_printer_notice.h"

namespace tarvex {

// Starts with the notice not yet told, so the first missing printer is announced.
const Provider<std::shared_ptr<MissingPrinterNotice>> missingPrinterNoticeProvider(
    [](Ref&) { return std::make_shared<MissingPrinterNotice>(); });

}  // namespace tarvex
