// SPDX-License-Identifier: MIT
#pragma once
// The database rows of the general settings: create a backup file, restore
// one (merging or replacing), delete all data; and the damaged-file message,
// which restores a backup into a new file. They hold no data of their
// own: they follow backupOperationProvider and factoryResetProvider and call them. The operation outlives the
// row: leaving the screen while it runs still finishes it, without a message.
#include <gtkmm/box.h>

#include "core/streams/subscription.h"
#include "presentation/settings/backup_operation.h"

namespace Gtk {
class Stack;
}

namespace tarvex {

class ProviderContainer;

/// Widget names: "backup-export-tile", its button "backup-export-button" and,
/// while exporting, the indicator "backup-export-busy".
class BackupExportTile : public Gtk::Box {
 public:
  explicit BackupExportTile(ProviderContainer& container);

 private:
  ProviderContainer& container_;
  Gtk::Stack* trailing_ = nullptr;
  Subscription state_;
};

/// Widget names: "backup-import-tile", "backup-import-button",
/// "backup-import-busy". The mode dialog: "backup-import-merge",
/// "backup-import-replace", "backup-import-cancel" and, on a client,
/// "backup-client-warning"; the password dialog: "backup-hashes-warning",
/// "backup-admin-password", "backup-admin-confirm", "backup-admin-cancel".
class BackupImportTile : public Gtk::Box {
 public:
  explicit BackupImportTile(ProviderContainer& container);

 private:
  ProviderContainer& container_;
  Gtk::Stack* trailing_ = nullptr;
  Subscription state_;
  Subscription clientMode_;
  bool isClient_ = false;
};

/// Widget names: "delete-database-tile", "delete-database-button",
/// "delete-database-busy" while the reset runs. The question's buttons are
/// the binary dialog's; the password dialog: "delete-admin-password",
/// "delete-admin-confirm", "delete-admin-cancel".
class DeleteDatabaseTile : public Gtk::Box {
 public:
  explicit DeleteDatabaseTile(ProviderContainer& container);

 private:
  void confirm();

  ProviderContainer& container_;
  Gtk::Stack* trailing_ = nullptr;
  Subscription state_;
};

/// The way to the diagnostics page (the demo café, the factory reset), shown
/// to administrators only: "admin-debug-tile" with "admin-debug-button".
class AdminDebugTile : public Gtk::Box {
 public:
  explicit AdminDebugTile(ProviderContainer& container);

 private:
  Subscription user_;
};

/// The message of a damaged database file, over the RootOverlay that holds
/// `context`, with its way back: "binary-positive" asks for the name and
/// password of an administrator of the backup ("restore-admin-user",
/// "restore-admin-password", "restore-admin-confirm") and restores the backup
/// into a new file (BackupOperation::restoreDamaged), after which the shop
/// opens as the backup left it; "binary-negative" closes it. Returns at once.
void showDatabaseDamageDialog(Gtk::Widget& context, ProviderContainer& container);

/// The rows in one column, for the settings screen to place.
class DatabaseTiles : public Gtk::Box {
 public:
  explicit DatabaseTiles(ProviderContainer& container);
};

}  // namespace tarvex
