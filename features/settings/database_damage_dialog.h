// SPDX-License-Identifier: MIT
#pragma once
// The message of a damaged database file, with its way back: restoring a
// backup into a new file (BackupOperation::restoreDamaged), after which the
// shop opens as the backup left it.

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

/// Opens the message over the RootOverlay that holds `context`; returns at once.
void showDatabaseDamageDialog(Gtk::Widget& context, ProviderContainer& container);

}  // namespace tarvex
