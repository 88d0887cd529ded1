// SPDX-License-Identifier: MIT
#pragma once
// The correction and deletion of a recorded purchase, shared by the list and
// the detail dialog.

#include <map>
#include <string>

#include "core/async/task.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

/// The id-to-name map of every ingredient, then every product.
Task<std::map<std::string, std::string>> readInventoryNames(ProviderContainer& container);

/// Reads the purchase with its lines and the names, then opens the purchase
/// dialog to correct it while `context` is still shown; nothing when the
/// purchase is gone.
Task<void> openPurchaseCorrection(Gtk::Widget& context, ProviderContainer& container, std::string purchaseId);

/// The deletion's confirmation with the administrator's reason; on success
/// the notification sCompraEliminadaExitosamente.
void confirmDeletePurchase(Gtk::Widget& context, ProviderContainer& container, std::string purchaseId);

}  // namespace tarvex
