// SPDX-License-Identifier: MIT
#include "features/common/barcode/scanned_code_to_cart.h"

#include <gdkmm/display.h>
#include <gtkmm/widget.h>

#include <utility>

#include "core/l10n/app_localizations.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/snackbar/show_snackbar.h"
#include "presentation/barcode/barcode_scan_action.h"

namespace tarvex {
namespace {

// Puts the product with a scanned code into the cart and reports the outcome on the widget that
// asked: a success snackbar, an error snackbar with a beep, or a beep alone for a refusal. The
// work is a coroutine, so the widget may be gone when the result arrives; in that case nothing is
// shown or sounded.
void scannedCodeErrorSound(Gtk::Widget& widget) {
  if (auto display = widget.get_display()) display->beep();
}

}  // namespace

Task<void> addScannedCodeToCart(Gtk::Widget& context, ProviderContainer& container, std::string code) {
  // Must be made before the co_await, while context still exists. After the wait only the pointer
  // from mounted() is used, since the reference may dangle by then.
  WidgetLiveness liveness(context);
  auto action = addScannedProductToCart(container, code);
  const BarcodeScanOutcome outcome = co_await std::move(action);
  Gtk::Widget* shown = liveness.mounted();
  const auto l10n = currentL10n();
  switch (outcome.kind) {
    case BarcodeScanOutcome::Kind::added:
      if (shown != nullptr)
        showTarvexSnackbar(*shown, l10n->sArg0AgregadoAlCarrito(outcome.productName), SnackbarVariant::success);
      break;
    case BarcodeScanOutcome::Kind::refused:
      if (shown != nullptr) scannedCodeErrorSound(*shown);
      break;
    case BarcodeScanOutcome::Kind::notFound:
      if (shown != nullptr) {
        scannedCodeErrorSound(*shown);
        showErrorSnackbar(*shown, l10n->sProductoNoEncontradoCode(code));
      }
      break;
    case BarcodeScanOutcome::Kind::failed:
      if (shown != nullptr) {
        scannedCodeErrorSound(*shown);
        showErrorSnackbar(*shown, std::string(l10n->errorUnexpected()), outcome.error);
      }
      break;
  }
}

}  // namespace tarvex
