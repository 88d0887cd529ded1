// SPDX-License-Identifier: MIT
#include "features/settings/database_tiles.h"
#include "features/common/layout/placeholders.h"
#include "features/settings/admin_password_prompt.h"

#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stack.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "core/async/cancellation.h"
#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/platform/file_chooser.h"
#include "core/providers/provider_container.h"
#include "data/providers/auth_provider.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/layout/buttons.h"
#include "features/common/platform/native_file_chooser.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/text_style.h"
#include "features/shell/navigation/app_navigator.h"
#include "presentation/admin/factory_reset.h"
#include "presentation/errors/database_damage.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Builds the settings rows that export, import and wipe the database, plus a row leading to a
// debug route for administrators. A press on a database row spawns a coroutine that asks for
// whatever it needs through dialogs, then hands the provider call to runRowOperation, which
// reports the outcome on the row. Separately, each database row listens to its operation's state
// to swap its button for a spinner. Rows can disappear while a coroutine is suspended, so
// WidgetLiveness is asked again after a wait before the widget is used. The damaged-database
// message follows the same path and reopens while the damage remains.
const ComponentCss databaseTilesCss("database-tiles", R"(
.database-tile-icon { color: @on_surface_variant; }
.database-tile-icon.destructive, .backup-client-warning { color: @error; }
.backup-mode-icon { color: @primary; }
.database-tile-subtitle, .backup-mode-description { color: @text_secondary; }
)");

// Shared by the rows and the import dialog's options, so their icons line up at the same size.
constexpr int kRowIconSize = 24;

// The common row: icon, title over subtitle taking the width, trailing control.
void buildActionRow(Gtk::Box& row, int icon, const std::string& title, const std::string& subtitle,
                    Gtk::Widget& trailing) {
  row.set_orientation(Gtk::ORIENTATION_HORIZONTAL);
  row.set_spacing(16);
  row.set_margin_top(8);
  row.set_margin_bottom(8);
  auto* glyph = Gtk::make_managed<IconGlyph>(icon, kRowIconSize);
  glyph->get_style_context()->add_class("database-tile-icon");
  row.pack_start(*glyph, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* heading = Gtk::make_managed<Gtk::Label>(title);
  heading->set_xalign(0);
  applyTextStyle(*heading, TextStyle::titleMedium);
  auto* detail = Gtk::make_managed<Gtk::Label>(subtitle);
  detail->set_xalign(0);
  // Ellipsizing also lowers the label's minimum width, so a long subtitle is cut short instead of
  // forcing the row wider.
  detail->set_ellipsize(Pango::ELLIPSIZE_END);
  detail->get_style_context()->add_class("database-tile-subtitle");
  applyTextStyle(*detail, TextStyle::labelMedium);
  texts->pack_start(*heading, Gtk::PACK_SHRINK);
  texts->pack_start(*detail, Gtk::PACK_SHRINK);
  texts->set_valign(Gtk::ALIGN_CENTER);
  // The texts take all the width left over, which pushes the trailing control to the row's far
  // end.
  row.pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  trailing.set_valign(Gtk::ALIGN_CENTER);
  row.pack_end(trailing, Gtk::PACK_SHRINK);
}

// The trailing control of a database row: its button, or a small spinner while busy.
Gtk::Stack* makeTrailing(const std::string& namePrefix, int icon, const std::string& label,
                         std::function<void()> onPressed, bool destructive = false) {
  // Both controls live in the stack from the start and only the visible page changes, so switching
  // never rebuilds the button or its handler. The name prefix keeps them apart: "backup-export"
  // gives "backup-export-button" and "backup-export-busy".
  auto* stack = Gtk::make_managed<Gtk::Stack>();
  const TarvexButtonOptions options{.size = KitButtonSize::medium, .icon = icon, .label = label};
  // The two button classes have different pointer types, so one branch is cast to Gtk::Widget* to
  // give the conditional a common type. Only the chosen branch is evaluated, so `onPressed` is
  // moved once.
  Gtk::Widget* button = destructive
                            ? static_cast<Gtk::Widget*>(Gtk::make_managed<TarvexDeleteButton>(options, std::move(onPressed)))
                            : Gtk::make_managed<TarvexPrimaryButton>(options, std::move(onPressed));
  button->set_name(namePrefix + "-button");
  auto* spinner = runningSpinner(namePrefix + "-busy", 20, 20);
  stack->add(*button, "button");
  stack->add(*spinner, "busy");
  // Without this the stack would reserve the width of its widest page, and the spinner would sit
  // in a space as wide as the button.
  stack->set_hhomogeneous(false);
  return stack;
}

// The page names must match those given in makeTrailing. GtkStack ignores a request for a child
// that is hidden, so the row has to be shown before the first call.
void showBusy(Gtk::Stack& trailing, bool busy) {
  trailing.set_visible_child(busy ? "busy" : "button");
}

// The row shows its indicator while the backup runs `operation`.
Subscription showBusyDuring(ProviderContainer& container, Gtk::Stack& trailing, BackupOperationState operation) {
  // Firing at once gives a row built in the middle of an operation its spinner straight away. The
  // comparison is with one state only: during an export the export row turns busy while the import
  // row keeps its button. The callback holds `trailing` by reference, so the stack must live as
  // long as the subscription.
  return container.listen(
      backupOperationProvider,
      [&trailing, operation](const BackupOperationState& state) { showBusy(trailing, state == operation); }, {},
      /*fireImmediately=*/true);
}

// What runRowOperation tells the user. The failure text accompanies the caught exception; the
// success text stays up for 4 seconds unless the caller sets another time, as the restores do with
// 6.
struct RowOutcome {
  std::string failureText;
  std::string successText;
  std::chrono::milliseconds successDuration = std::chrono::seconds(4);
};

// Runs a row's operation (true when it did something); when the row is
// still on screen afterwards, shows its failure or its success.
Task<void> runRowOperation(WidgetLiveness liveness, Task<bool> operation, RowOutcome outcome) {
  std::exception_ptr failure;
  bool done = false;
  try {
    done = co_await std::move(operation);
  } catch (const OperationCancelled&) {
    // A cancelled operation is neither a success nor a failure to report, so it leaves through the
    // coroutine without a message.
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  Gtk::Widget* row = liveness.mounted();
  // With the row gone there is no widget to show a message on, so a stored failure is dropped here
  // as well as a success.
  if (row == nullptr) co_return;
  if (failure) {
    // An operation that returned false without throwing matches neither branch and ends silently.
    showPrintErrorSnackbar(*row, failure, outcome.failureText);
  } else if (done) {
    showTarvexSnackbar(*row, outcome.successText, SnackbarVariant::success, outcome.successDuration);
  }
}

// The operations are coroutines, so that what they read fails inside runRowOperation.
Task<bool> exportBackupFile(ProviderContainer& container) {
  auto exporting = container.read(backupOperationProvider.notifier())->exportBackup(container.read(fileChooserProvider));
  co_return co_await std::move(exporting);
}

// The password is taken by value and moved on, so the coroutine owns it across its suspensions and
// does not depend on the caller's string.
Task<bool> importBackupFile(ProviderContainer& container, BackupImportMode mode, std::string password) {
  auto importing = container.read(backupOperationProvider.notifier())
                       ->importBackup(container.read(fileChooserProvider), mode, std::move(password));
  co_return co_await std::move(importing);
}

// Takes the liveness rather than the tile, so leaving the settings during an export costs only the
// final message, not the export.
Task<void> saveBackup(ProviderContainer& container, WidgetLiveness liveness) {
  const auto l10n = currentL10n();
  auto running = runRowOperation(liveness, exportBackupFile(container),
                                 RowOutcome{.failureText = std::string(l10n->sErrorCreandoBackup()),
                                            .successText = std::string(l10n->sBackupCreadoExitosamente())});
  co_await std::move(running);
}

// Explains one way of importing and has no handler of its own; the choice is made with the
// footer's buttons. The returned box is managed, so the container it is packed into owns it.
Gtk::Widget* importModeOption(int icon, const std::string& title, const std::string& description) {
  auto* option = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* glyph = Gtk::make_managed<IconGlyph>(icon, kRowIconSize);
  glyph->get_style_context()->add_class("backup-mode-icon");
  glyph->set_valign(Gtk::ALIGN_START);
  option->pack_start(*glyph, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* heading = Gtk::make_managed<Gtk::Label>(title);
  heading->set_xalign(0);
  applyTextStyle(*heading, TextStyle::titleMedium);
  auto* detail = Gtk::make_managed<Gtk::Label>(description);
  detail->set_xalign(0);
  detail->set_line_wrap(true);
  detail->set_max_width_chars(48);
  detail->get_style_context()->add_class("backup-mode-description");
  applyTextStyle(*detail, TextStyle::labelMedium);
  texts->pack_start(*heading, Gtk::PACK_SHRINK);
  texts->pack_start(*detail, Gtk::PACK_SHRINK);
  option->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  return option;
}

// Gives the chosen mode, or none when cancelled. The content only describes the two modes, and the
// footer's buttons close the dialog with `replace`, `merge` or no value. `isClient` is copied into
// the builder and merely adds a warning; both modes stay available with it.
Task<std::optional<BackupImportMode>> chooseImportMode(Gtk::Widget& context, bool isClient) {
  const auto l10n = currentL10n();
  auto choosing = showResponsiveDialog<BackupImportMode>(
      context, std::string(l10n->sImportarBackup()),
      [isClient](const DialogHandle<BackupImportMode>&) -> Gtk::Widget* {
        const auto l10n = currentL10n();
        auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
        body->pack_start(*importModeOption(IconCodes::merge, std::string(l10n->sMezclarConLoActual()),
                                           std::string(l10n->sMezclarBackupDescripcion())),
                         Gtk::PACK_SHRINK);
        body->pack_start(*importModeOption(IconCodes::deleteSweep, std::string(l10n->sBorrarTodoEImportar()),
                                           std::string(l10n->sConfirmarImportacionDeBackup())),
                         Gtk::PACK_SHRINK);
        if (isClient) {
          auto* warning = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
          warning->set_name("backup-client-warning");
          warning->get_style_context()->add_class("backup-client-warning");
          auto* glyph = Gtk::make_managed<IconGlyph>(IconCodes::syncProblem, 20);
          // The class is set on the icon and the text as well as on their box, so the error color
          // applies to each of them directly.
          glyph->get_style_context()->add_class("backup-client-warning");
          auto* text = Gtk::make_managed<Gtk::Label>(std::string(l10n->sAdvertenciaModoCliente()));
          text->set_xalign(0);
          text->set_line_wrap(true);
          text->get_style_context()->add_class("backup-client-warning");
          warning->pack_start(*glyph, Gtk::PACK_SHRINK);
          warning->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
          body->pack_start(*warning, Gtk::PACK_SHRINK);
        }
        return body;
      },
      std::nullopt,
      [](const DialogHandle<BackupImportMode>& dialog) -> Gtk::Widget* {
        const auto l10n = currentL10n();
        return makeDialogFooter({
            {.label = std::string(l10n->sBorrarTodoEImportar()),
             .onPressed = [dialog] { dialog.close(BackupImportMode::replace); },
             .kind = TarvexDialogActionKind::destructive,
             .icon = IconCodes::deleteSweep,
             .name = "backup-import-replace"},
            cancelDialogAction([dialog] { dialog.close(); }, "backup-import-cancel"),
            {.label = std::string(l10n->sMezclarConLoActual()),
             .onPressed = [dialog] { dialog.close(BackupImportMode::merge); },
             .kind = TarvexDialogActionKind::primary,
             .icon = IconCodes::merge,
             .name = "backup-import-merge"},
        });
      },
      DialogSize::medium);
  co_return co_await std::move(choosing);
}

// Runs after the dialogs are answered and needs the row only for its closing message, which a
// WidgetLiveness covers.
Task<void> restoreBackup(ProviderContainer& container, WidgetLiveness liveness, BackupImportMode mode,
                         std::string password) {
  const auto l10n = currentL10n();
  auto running = runRowOperation(liveness, importBackupFile(container, mode, std::move(password)),
                                 RowOutcome{.failureText = std::string(l10n->sErrorImportandoBackup()),
                                            .successText = std::string(l10n->sBackupRestauradoExitosamente()),
                                            .successDuration = std::chrono::seconds(6)});
  co_await std::move(running);
}

// The dialogs belong to the row; the import itself runs on its own once they are answered.
Task<void> confirmImport(ProviderContainer& container, Gtk::Widget& row, bool isClient) {
  // Made before the first wait, while `row` is still known to exist; from then on the widget is
  // reached only through it.
  WidgetLiveness liveness(row);
  auto choosing = chooseImportMode(row, isClient);
  const std::optional<BackupImportMode> mode = co_await std::move(choosing);
  Gtk::Widget* mounted = liveness.mounted();
  // Two reasons to stop: the user cancelled, or the row went away while the dialog was open,
  // leaving nothing to hold the next one.
  if (!mode || mounted == nullptr) co_return;
  // The password is asked for whichever mode was chosen, with the warning about the password
  // hashes a backup holds above the field.
  auto asking = askAdministratorPassword(*mounted, "backup-admin",
                                        std::string(currentL10n()->settingsBackupHoldsPasswordHashes()));
  std::optional<std::string> password = co_await std::move(asking);
  // An empty password that was confirmed still counts as an answer and goes on to the import; only
  // a cancelled dialog stops here.
  if (!password || liveness.mounted() == nullptr) co_return;
  spawn(restoreBackup(container, liveness, *mode, std::move(*password)));
}

// The reset's own result is not used: finishing without an exception counts as done, so a failure
// must arrive as an exception to be reported.
Task<bool> resetDevice(ProviderContainer& container, std::string password) {
  auto resetting = container.read(factoryResetProvider.notifier())->run(std::move(password));
  co_await std::move(resetting);
  co_return true;
}

// A reset signs the user out, which usually takes the settings off screen first.
Task<void> deleteEverything(ProviderContainer& container, WidgetLiveness liveness, std::string password) {
  // The texts are fetched and copied before the reset is awaited, so the message needs no lookup
  // once the data is gone.
  const auto l10n = currentL10n();
  auto running = runRowOperation(liveness, resetDevice(container, std::move(password)),
                                 RowOutcome{.failureText = std::string(l10n->sErrorEliminandoData()),
                                            .successText = std::string(l10n->sDataEliminadaExitosamente())});
  co_await std::move(running);
}

// Differs from importBackupFile in calling restoreDamaged, which takes a name as well as a
// password because nobody is signed in.
Task<bool> restoreDamagedFile(ProviderContainer& container, BackupAdministrator administrator) {
  auto restoring = container.read(backupOperationProvider.notifier())
                       ->restoreDamaged(container.read(fileChooserProvider), std::move(administrator));
  co_return co_await std::move(restoring);
}

// Nobody can sign in to a damaged file: an administrator of the backup
// names themselves, and the restored file checks them before the swap. A
// file still damaged afterwards (cancelled, refused) offers its way back again.
Task<void> restoreIntoNewFile(ProviderContainer& container, WidgetLiveness liveness) {
  Gtk::Widget* mounted = liveness.mounted();
  if (mounted == nullptr) co_return;
  auto asking = askAdministratorCredentials(*mounted, "restore-admin");
  std::optional<BackupAdministrator> administrator = co_await std::move(asking);
  // A missing widget ends the whole flow, whereas a cancelled dialog only skips the restore and
  // still reaches the damage check below.
  if (liveness.mounted() == nullptr) co_return;
  if (administrator) {
    const auto l10n = currentL10n();
    auto running = runRowOperation(liveness, restoreDamagedFile(container, std::move(*administrator)),
                                   RowOutcome{.failureText = std::string(l10n->sErrorImportandoBackup()),
                                              .successText = std::string(l10n->sBackupRestauradoExitosamente()),
                                              .successDuration = std::chrono::seconds(6)});
    // Failures are already caught and shown inside runRowOperation, so execution continues to the
    // check below; a cancellation instead leaves from here.
    co_await std::move(running);
  }
  // Asked again because the widget may have gone during the restore; the pointer from before the
  // waits must not be reused.
  mounted = liveness.mounted();
  // Closes the loop: the message's confirm button starts this coroutine again. A cancelled or
  // failed attempt therefore brings the message back, and it stops once the provider no longer
  // reports damage.
  if (mounted != nullptr && container.read(databaseDamageProvider)) showDatabaseDamageDialog(*mounted, container);
}

// The second gate of a wipe, reached only after the yes/no dialog. No warning text is passed, so
// the password field stands alone, and cancelling leaves the database untouched.
Task<void> askPasswordAndDelete(ProviderContainer& container, WidgetLiveness liveness) {
  Gtk::Widget* mounted = liveness.mounted();
  if (mounted == nullptr) co_return;
  auto asking = askAdministratorPassword(*mounted, "delete-admin", std::nullopt);
  std::optional<std::string> password = co_await std::move(asking);
  if (!password || liveness.mounted() == nullptr) co_return;
  // Spawned separately, so this coroutine ends with its dialog and the wipe carries on by itself.
  spawn(deleteEverything(container, liveness, std::move(*password)));
}

}  // namespace

// The button's handler makes a fresh WidgetLiveness at each press, so the export never keeps the
// tile's bare pointer across a wait.
BackupExportTile::BackupExportTile(ProviderContainer& container) : container_(container) {
  set_name("backup-export-tile");
  const auto l10n = currentL10n();
  trailing_ = makeTrailing("backup-export", IconCodes::download, std::string(l10n->commonExport()),
                           [this] { spawn(saveBackup(container_, WidgetLiveness(*this))); });
  buildActionRow(*this, IconCodes::save, std::string(l10n->sCrearBackup()),
                 std::string(l10n->sExportaLaBaseDeDatosCompleta()), *trailing_);
  show_all();
  // Follows show_all on purpose: if an export is already running, the immediate callback asks for
  // the spinner page, and the stack accepts only a visible child.
  state_ = showBusyDuring(container_, *trailing_, BackupOperationState::exporting);
}

BackupImportTile::BackupImportTile(ProviderContainer& container) : container_(container) {
  set_name("backup-import-tile");
  const auto l10n = currentL10n();
  // `isClient_` is read at the moment of the press and passed by value, so a later change of mode
  // does not affect a dialog already open.
  trailing_ = makeTrailing("backup-import", IconCodes::upload, std::string(l10n->sImportar()),
                           [this] { spawn(confirmImport(container_, *this, isClient_)); });
  buildActionRow(*this, IconCodes::backupRestore, std::string(l10n->sImportarBackup()),
                 std::string(l10n->sRestauraLaBaseDeDatosCompleta()), *trailing_);
  show_all();
  state_ = showBusyDuring(container_, *trailing_, BackupOperationState::importing);
  // Firing at once fills `isClient_` before the button can be pressed, so the first dialog already
  // knows whether to warn.
  clientMode_ = container_.listen(
      backupIsClientModeProvider, [this](const bool& isClient) { isClient_ = isClient; }, {},
      /*fireImmediately=*/true);
}

DeleteDatabaseTile::DeleteDatabaseTile(ProviderContainer& container) : container_(container) {
  set_name("delete-database-tile");
  const auto l10n = currentL10n();
  trailing_ = makeTrailing(
      "delete-database", IconCodes::deleteForever, std::string(l10n->sEliminarTodo()), [this] { confirm(); },
      /*destructive=*/true);
  buildActionRow(*this, IconCodes::deleteForever, std::string(l10n->sEliminarBaseDeDatos()),
                 std::string(l10n->sEliminaTodosLosDatosDelDispositivo()), *trailing_);
  // get_children gives direct children only: the icon, the box of texts and the stack. The cast
  // therefore matches just the row's own icon, which turns to the error color through the
  // ".destructive" rule, while any icon inside the button is not touched.
  for (Gtk::Widget* child : get_children()) {
    if (dynamic_cast<IconGlyph*>(child)) child->get_style_context()->add_class("destructive");
  }
  show_all();
  // The wipe has a provider of its own, so this row listens to it directly instead of using
  // showBusyDuring, which follows backup states.
  state_ = container_.listen(
      factoryResetProvider, [this](const FactoryResetState& state) { showBusy(*trailing_, state.isRunning()); }, {},
      /*fireImmediately=*/true);
}

// The first of two gates: a yes here only leads to the password dialog, and the wipe starts after
// that one is answered too.
void DeleteDatabaseTile::confirm() {
  const auto l10n = currentL10n();
  showBinaryDialog(*this, BinaryDialogOptions{
                              .title = std::string(l10n->sEliminarBaseDeDatos()),
                              .message = std::string(l10n->sEstasSeguroEstaAccionEliminaraTodosLosDatos()),
                              .onConfirmed = [this] { spawn(askPasswordAndDelete(container_, WidgetLiveness(*this))); },
                              .isDestructive = true,
                              .negativeButton = std::nullopt,
                              .positiveButton = std::string(l10n->sEliminarTodo()),
                              .positiveIcon = IconCodes::deleteForever,
                          });
}

AdminDebugTile::AdminDebugTile(ProviderContainer& container) {
  set_name("admin-debug-tile");
  const auto l10n = currentL10n();
  auto* trailing = makeTrailing("admin-debug", IconCodes::arrowForward, std::string(l10n->sHerramientasDeDesarrollo()),
                                [this] {
                                  // Without a navigator above the row the press does nothing.
                                  if (auto* navigator = AppNavigator::of(*this)) navigator->push("AdminDebugRoute");
                                });
  buildActionRow(*this, IconCodes::tune, std::string(l10n->sHerramientasDeDesarrollo()),
                 std::string(l10n->sAccionesParaGenerarDatosDePruebaYGestionar()), *trailing);
  // The order matters: show_all skips a widget marked no-show-all, so the row's children must be
  // shown before the mark is set. Once set, the mark stops the show_all of DatabaseTiles from
  // revealing a row that the listener below has hidden.
  show_all();
  // The route refuses anyone else too; the row is not offered to them.
  set_no_show_all(true);
  // Runs at once and on later changes, so the row follows a sign-in, a sign-out or a new role
  // while on screen. With nobody signed in the optional is empty and the row is hidden.
  user_ = container.listen(
      authProvider,
      [this](const std::optional<UserViewModel>& user) { set_visible(user && user->role == UserRole::admin); }, {},
      /*fireImmediately=*/true);
}

DatabaseTiles::DatabaseTiles(ProviderContainer& container) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  set_name("database-tiles");
  pack_start(*Gtk::make_managed<BackupExportTile>(container), Gtk::PACK_SHRINK);
  pack_start(*Gtk::make_managed<BackupImportTile>(container), Gtk::PACK_SHRINK);
  pack_start(*Gtk::make_managed<DeleteDatabaseTile>(container), Gtk::PACK_SHRINK);
  pack_start(*Gtk::make_managed<AdminDebugTile>(container), Gtk::PACK_SHRINK);
  // Reaches the rows too, except for the debug row, whose visibility stays as its listener set it.
  show_all();
}

void showDatabaseDamageDialog(Gtk::Widget& context, ProviderContainer& container) {
  const auto l10n = currentL10n();
  // The confirm callback runs after this function has returned, so it carries a copy of the
  // liveness; the container is captured by reference and must outlive the dialog and the restore
  // it starts.
  WidgetLiveness liveness(context);
  showBinaryDialog(context, BinaryDialogOptions{
                                .title = std::string(l10n->errDatabaseDamagedTitle()),
                                .message = std::string(l10n->errDatabaseDamaged()),
                                .onConfirmed = [&container, liveness] { spawn(restoreIntoNewFile(container, liveness)); },
                                .negativeButton = std::string(l10n->commonClose()),
                                .positiveButton = std::string(l10n->errDatabaseDamagedRestore()),
                                .positiveIcon = IconCodes::backupRestore,
                            });
}

}  // namespace tarvex
