// SPDX-License-Identifier: MIT
#pragma once
// The notice that a sale's ticket found no printer. With no printer every
// sale would end with it, so it is said once, and again only after a ticket
// printed (a printer appeared and went again).
#include <memory>
#include <string>

#include "core/l10n/app_exception.h"
#include "core/providers/provider.h"

namespace tarvex {

/// No printer to print on without asking: none is available, or the one
/// the settings name is gone. A custom AppException whose text says which.
class PrinterUnavailable : public AppException {
 public:
  explicit PrinterUnavailable(std::string text) : AppException(AppException::custom(std::move(text))) {}
};

class MissingPrinterNotice {
 public:
  /// True when the notice is to be shown now; then false until printed().
  bool take() {
    const bool due = !told_;
    told_ = true;
    return due;
  }
  /// A ticket printed: the next missing printer is told again.
  void printed() { told_ = false; }

 private:
  bool told_ = false;
};

/// One for the life of the application (the session).
extern const Provider<std::shared_ptr<MissingPrinterNotice>> missingPrinterNoticeProvider;

}  // namespace tarvex
