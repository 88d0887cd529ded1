// SPDX-License-Identifier: MIT
#include "features/settings/database_damage_dialog.h"

#include <chrono>
#include <exception>
#include <string>

#include "core/async/cancellation.h"
#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/platform/file_chooser.h"
#include "core/providers/provider_container.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/snackbar/show_snackbar.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/settings/backup_operation.h"

namespace tarvex {
namespace {

// Shows the message of a damaged database and, when the user confirms, spawns a restore from a
// backup and reports how it ended. The dialog's callback keeps a WidgetLiveness instead of the
// bare widget, since the widget may be gone by the time the restore finishes; the container is
// held by reference and must outlive both the dialog and the restore. A failure is stored first
// and shown only once the widget is known to be mounted, and a restore that returns false shows
// nothing.
Task<void> restoreFromBackup(ProviderContainer& container, WidgetLiveness liveness) {
  std::exception_ptr failure;
  bool restored = false;
  try {
    auto restoring = container.read(backupOperationProvider.notifier())->restoreDamaged(container.read(fileChooserProvider));
    restored = co_await std::move(restoring);
  } catch (const OperationCancelled&) {
    // Cancellation is passed on instead of being stored, so it does not reach the user as an error
    // message.
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  Gtk::Widget* context = liveness.mounted();
  // The restore has already ended here; without a widget only its message is dropped.
  if (context == nullptr) co_return;
  const auto l10n = currentL10n();
  if (failure) {
    showPrintErrorSnackbar(*context, failure, std::string(l10n->sErrorImportandoBackup()));
  } else if (restored) {
    showTarvexSnackbar(*context, std::string(l10n->sBackupRestauradoExitosamente()), SnackbarVariant::success,
                       std::chrono::seconds(6));
  }
}

}  // namespace

void showDatabaseDamageDialog(Gtk::Widget& context, ProviderContainer& container) {
  const auto l10n = currentL10n();
  WidgetLiveness liveness(context);
  showBinaryDialog(context, BinaryDialogOptions{
                                .title = std::string(l10n->errDatabaseDamagedTitle()),
                                .message = std::string(l10n->errDatabaseDamaged()),
                                .onConfirmed = [&container, liveness] { spawn(restoreFromBackup(container, liveness)); },
                                .isDestructive = false,
                                .negativeButton = std::string(l10n->commonClose()),
                                .positiveButton = std::string(l10n->errDatabaseDamagedRestore()),
                                .positiveIcon = IconCodes::backupRestore,
                            });
}

}  // namespace tarvex
