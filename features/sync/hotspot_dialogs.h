// SPDX-License-Identifier: MIT
#pragma once
// The access point's two dialogs: its network name and pass phrase as a
// Wi-Fi QR code for phones, and the form that changes them.
#include "core/async/task.h"
#include "core/services/hotspot/hotspot_config.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

/// Widget names: "hotspot-qr-code", "hotspot-qr-ssid-value", "hotspot-qr-password-value", "hotspot-qr-close".
Task<void> showHotspotQrDialog(Gtk::Widget& context, HotspotConfig config);

/// Widget names: "hotspot-config-ssid", "hotspot-config-password", "hotspot-config-show-password",
/// "hotspot-config-error", "hotspot-config-save", "hotspot-config-cancel".
Task<void> showHotspotConfigDialog(Gtk::Widget& context, ProviderContainer& container);

}  // namespace tarvex
