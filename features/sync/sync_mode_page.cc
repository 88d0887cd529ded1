// SPDX-License-Identifier: MIT
#include "features/sync/sync_mode_page.h"

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/buttons.h"
#include "features/common/layout/chips.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/common/theme/component_css.h"
#include "features/sync/hotspot_card.h"
#include "features/sync/sync_card_parts.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/layout/breakpoints.h"
#include "presentation/sync/hotspot_notifier.h"
#include "presentation/sync/server_dashboard_format.h"

namespace tarvex {
namespace {

// Lays out a page of cards once and then keeps it current from a stream of states. The constructor
// keeps pointers to the labels that change; render() writes a whole state into them, but rebuilds
// the buttons and the device rows just when what they show has changed. Presses run as coroutines
// on scope_: they call the shared notifier and report in snack bars if the page is still mounted.
// The access-point card joins the left column once support for it is reported. The state stream is
// connected last, because render() needs the finished layout.
const ComponentCss syncModeCss("sync-mode", R"(
.sync-mode-page { background-color: @surface; }
.sync-mode-button { padding: 4px; min-width: 0; min-height: 0; }
.sync-mode-button.start { color: @primary; }
.sync-mode-button.stop { color: @error; }
.sync-row-button { padding: 0; border: none; background-image: none; box-shadow: none; }
.sync-fingerprint { font-family: monospace; font-size: 12px; color: @text_primary; }
.sync-device-icon { color: @primary; }
.sync-device-title { color: @text_primary; font-weight: 600; }
.sync-device-disconnect { color: @error; padding: 4px; min-width: 0; min-height: 0; }
)");

// Shows the button here because the title line is refilled after the page's own show_all(), and
// GTK 3 widgets start hidden.
Gtk::Button* newCardButton(const std::string& name, int icon, const std::string& tooltip, const char* kind) {
  auto* button =
      flatIconButton(icon, name, tooltip, {.size = 20, .classes = {"sync-mode-button", kind}, .centred = false});
  button->show_all();
  return button;
}

// Starts or restarts the server and shows a failure as a snack bar. The page may be destroyed
// while the task is suspended, so after the await it is reached through the liveness object, not
// through `page`. The shared pointer is a by-value parameter and keeps the notifier alive in the
// coroutine's frame.
Task<void> startWithReport(Gtk::Widget* page, std::shared_ptr<ServerDashboardNotifier> dashboard, bool restart) {
  WidgetLiveness alive(*page);
  try {
    auto run = restart ? dashboard->restartServer() : dashboard->startServer();
    co_await std::move(run);
  } catch (...) {
    if (Gtk::Widget* mounted = alive.mounted()) showErrorSnackbar(*mounted, std::nullopt, std::current_exception());
  }
}

// The id is taken by value because the coroutine outlives the click that started it. The notice
// comes after the disconnect has returned, and is skipped when the page has gone meanwhile.
Task<void> disconnectWithReport(Gtk::Widget* page, std::shared_ptr<ServerDashboardNotifier> dashboard,
                                std::string connectionId) {
  WidgetLiveness alive(*page);
  auto run = dashboard->disconnectClient(std::move(connectionId));
  co_await std::move(run);
  if (Gtk::Widget* mounted = alive.mounted())
    showTarvexSnackbar(*mounted, std::string(currentL10n()->sDispositivoDesconectado()), SnackbarVariant::info);
}

// The dialog is closed after the save has returned, not on the press. If the save throws, close()
// is not reached and the dialog stays open with the typed name.
Task<void> saveNameWithReport(Gtk::Widget* page, std::shared_ptr<ServerDashboardNotifier> dashboard, std::string name,
                              DialogHandle<bool> dialog) {
  WidgetLiveness alive(*page);
  auto save = dashboard->saveServerName(std::move(name));
  co_await std::move(save);
  if (Gtk::Widget* mounted = alive.mounted()) {
    dialog.close(true);
    showTarvexSnackbar(*mounted, std::string(currentL10n()->sNombreGuardado()), SnackbarVariant::success);
  }
}

// Turns the dialog's task into the Task<void> that scope_ is given elsewhere on this page, and
// drops the answer: the Save button's own handler does the work, so the result is not needed.
Task<void> awaitDialog(Task<std::optional<bool>> shown) { co_await std::move(shown); }

}  // namespace

// clock_ is declared before notifier_ in the class, so it is already set, with the system clock
// standing in for null, when the notifier is built from it. The rest builds the widgets first,
// then subscribes: the callbacks write through the label pointers and read notifier_, so neither
// may run earlier.
SyncModePage::SyncModePage(ProviderContainer& container, std::shared_ptr<Clock> clock, ServerDashboardSources sources)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      container_(container),
      clock_(clock ? std::move(clock) : systemClock()),
      notifier_(std::make_shared<ServerDashboardNotifier>(container, clock_, std::move(sources))) {
  const auto l10n = currentL10n();
  set_name("sync-mode-page");
  get_style_context()->add_class("sync-mode-page");

  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  // With no horizontal scrolling the content has to fit the width, which is why applyWidth()
  // chooses between one column and two.
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  columns_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  columns_->set_name("sync-mode-columns");
  columns_->set_border_width(16);
  scroller->add(*columns_);
  // Follows the scroller's width, not the window's, so that the layout depends on the space the
  // page really gets.
  scroller->signal_size_allocate().connect([this](Gtk::Allocation& allocation) { applyWidth(allocation.get_width()); });

  leftColumn_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  auto* rightColumn = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  columns_->pack_start(*leftColumn_, Gtk::PACK_EXPAND_WIDGET);
  columns_->pack_start(*rightColumn, Gtk::PACK_EXPAND_WIDGET);

  // The server card.
  auto* server = newSyncCard("sync-server-card");
  auto serverTitle = newSyncSectionTitle("sync-server-title", IconCodes::dns, std::string(l10n->sServidor()));
  serverIcon_ = serverTitle.icon;
  serverTrailing_ = serverTitle.trailing;
  server->pack_start(*serverTitle.box, Gtk::PACK_SHRINK);
  // Packs a row with an empty value into the card and hands the row back, so that the caller can
  // keep its value label for render().
  const auto addRow = [&](Gtk::Box* card, const char* name, std::string_view label) {
    auto row = newSyncInfoRow(name, std::string(label), "");
    card->pack_start(*row.box, Gtk::PACK_SHRINK);
    return row;
  };
  // Built without addRow, which would pack the row straight into the card: a widget has one
  // parent, and this row goes inside the button that opens the name dialog.
  auto nameRow = newSyncInfoRow("sync-server-name", std::string(l10n->sNombre2()), "");
  name_ = nameRow.value;
  auto* nameTap = Gtk::make_managed<Gtk::Button>();
  nameTap->set_name("sync-server-name-edit");
  nameTap->set_relief(Gtk::RELIEF_NONE);
  nameTap->get_style_context()->add_class("sync-row-button");
  nameTap->add(*nameRow.box);
  nameTap->signal_clicked().connect([this] { editServerName(); });
  server->pack_start(*nameTap, Gtk::PACK_SHRINK);
  ip_ = addRow(server, "sync-server-ip", l10n->sIp()).value;
  port_ = addRow(server, "sync-server-port", l10n->sPuerto()).value;
  clients_ = addRow(server, "sync-server-clients", l10n->sClientes()).value;
  uptime_ = addRow(server, "sync-server-uptime", l10n->sUptime()).value;
  version_ = addRow(server, "sync-server-version", l10n->sVersion()).value;
  database_ = addRow(server, "sync-server-database", l10n->sBd()).value;
  fingerprintBox_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  auto* fingerprintLabel = newSyncLabel("sync-server-fingerprint-label", "sync-row-label");
  fingerprintLabel->set_text(l10n->syncServerFingerprint().data());
  fingerprint_ = newSyncLabel("sync-server-fingerprint", "sync-fingerprint");
  // Selectable, so that the long text can be copied for a comparison.
  fingerprint_->set_selectable(true);
  fingerprintBox_->pack_start(*fingerprintLabel, Gtk::PACK_SHRINK);
  fingerprintBox_->pack_start(*fingerprint_, Gtk::PACK_SHRINK);
  server->pack_start(*fingerprintBox_, Gtk::PACK_SHRINK);
  leftColumn_->pack_start(*server, Gtk::PACK_SHRINK);

  // The metrics card.
  auto* metrics = newSyncCard("sync-metrics-card");
  metrics->pack_start(*newSyncSectionTitle("sync-metrics-title", IconCodes::sync, std::string(l10n->sMetricasDeSync())).box,
                      Gtk::PACK_SHRINK);
  // The three rows share a box so that render() can hide or show them with one call.
  metricRows_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  operations_ = addRow(metricRows_, "sync-metrics-operations", l10n->sOperaciones()).value;
  sent_ = addRow(metricRows_, "sync-metrics-sent", l10n->sEnviados()).value;
  received_ = addRow(metricRows_, "sync-metrics-received", l10n->sRecibidos()).value;
  metricsStopped_ = newSyncLabel("sync-metrics-stopped", "sync-muted");
  metricsStopped_->set_text(l10n->sElServidorNoEstaActivo().data());
  metrics->pack_start(*metricRows_, Gtk::PACK_SHRINK);
  metrics->pack_start(*metricsStopped_, Gtk::PACK_SHRINK);
  leftColumn_->pack_start(*metrics, Gtk::PACK_SHRINK);

  // The connected devices card.
  auto* devicesCard = newSyncCard("sync-devices-card");
  devicesCard->pack_start(
      *newSyncSectionTitle("sync-devices-title", IconCodes::devices, std::string(l10n->sDispositivosConectados())).box,
      Gtk::PACK_SHRINK);
  devices_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  devices_->set_name("sync-devices");
  devicesCard->pack_start(*devices_, Gtk::PACK_SHRINK);
  rightColumn->pack_start(*devicesCard, Gtk::PACK_SHRINK);

  // The order matters. The first show_all() also shows the children of the three parts below;
  // after that they are left out of later show_all() calls, so that a parent showing its whole
  // tree can't undo the visibility render() has set.
  show_all();
  for (Gtk::Widget* part : std::initializer_list<Gtk::Widget*>{metricRows_, metricsStopped_, fingerprintBox_})
    part->set_no_show_all(true);

  // The access-point card, after the metrics card, where the machine has one.
  hotspotSupport_ = container_.listen(
      hotspotProvider,
      [this](const HotspotUiState& state) {
        // The provider may report several states; the pointer check keeps a second card from being
        // added. Once added, the card stays, even if a later state says the access point isn't
        // supported.
        if (!state.isSupported || hotspot_ != nullptr) return;
        // The addresses may not have been read yet. The card then starts with one placeholder
        // entry, which render() replaces as soon as a state brings the real list.
        const auto& addresses = notifier_->state().addresses;
        hotspot_ = Gtk::make_managed<HotspotCard>(
            container_,
            addresses ? *addresses : std::vector<std::string>{std::string(currentL10n()->sDesconocida())}, clock_);
        leftColumn_->pack_start(*hotspot_, Gtk::PACK_SHRINK);
        hotspot_->show();
      },
      {}, true);
  // From here on each state the notifier emits is drawn in full by render().
  states_ = notifier_->stream().listen([this](const ServerDashboardState& state) { render(state); });
}

// The subscriptions are cancelled first, so that no new state is drawn while the page is being
// taken down; then the running actions are asked to stop. scope_ is the last member and so the
// first to be destroyed, while the notifier and the other members still exist.
SyncModePage::~SyncModePage() {
  states_.cancel();
  hotspotSupport_.cancel();
  scope_.requestStop();
}

// Puts the two columns side by side on a wide page and one above the other on a narrow one. Side
// by side they are homogeneous and get equal widths; stacked, each may have its own height.
void SyncModePage::applyWidth(int width) {
  const auto orientation = Breakpoints::isWide(width) ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL;
  // Called at each size allocation. Without this return, setting the same layout again could ask
  // for another allocation from inside the current one.
  if (columns_->get_orientation() == orientation) return;
  columns_->set_orientation(orientation);
  columns_->set_homogeneous(orientation == Gtk::ORIENTATION_HORIZONTAL);
}

// Fills the right end of the server card's title line: restart and stop while the server runs,
// start while it doesn't, with the status chip after them.
void SyncModePage::renderServerButtons(bool running) {
  // States also arrive when just the uptime has moved. Rebuilding then would replace a button
  // while it is being pressed. The optional starts empty and equals neither true nor false, so the
  // first state builds the buttons whatever it says.
  if (buttonsRunning_ == running) return;
  buttonsRunning_ = running;
  const auto l10n = currentL10n();
  clearChildren(*serverTrailing_);
  if (running) {
    auto* restart = newCardButton("sync-server-restart", IconCodes::refresh, std::string(l10n->sReiniciarServidor()), "start");
    // The task belongs to the page's scope, not to the button, which is itself removed when the
    // running state changes.
    restart->signal_clicked().connect([this] { scope_.spawn(startWithReport(this, notifier_, true)); });
    auto* stop = newCardButton("sync-server-stop", IconCodes::stop, std::string(l10n->sDetenerServidor()), "stop");
    stop->signal_clicked().connect([this] { scope_.spawn(notifier_->stopServer()); });
    serverTrailing_->pack_start(*restart, Gtk::PACK_SHRINK);
    serverTrailing_->pack_start(*stop, Gtk::PACK_SHRINK);
  } else {
    auto* start = newCardButton("sync-server-start", IconCodes::playArrow, std::string(l10n->sIniciarServidor()), "start");
    start->signal_clicked().connect([this] { scope_.spawn(startWithReport(this, notifier_, false)); });
    serverTrailing_->pack_start(*start, Gtk::PACK_SHRINK);
  }
  TarvexChip::Options chip;
  chip.label = std::string(running ? l10n->sActivo() : l10n->sDetenido());
  if (running) {
    chip.foreground = "on_primary_container";
    chip.background = "primary_container";
  } else {
    chip.foreground = "on_surface_variant";
    chip.background = "surface_container_highest";
  }
  auto* status = Gtk::make_managed<TarvexChip>(chip);
  status->set_name("sync-server-status");
  status->show_all();
  serverTrailing_->pack_start(*status, Gtk::PACK_SHRINK);
}

// Writes the whole state, without looking at what changed, except for the parts that guard
// themselves: the buttons and the device rows. A value that hasn't been read yet shows the loading
// text, and a missing server name shows as not configured.
void SyncModePage::render(const ServerDashboardState& state) {
  const auto l10n = currentL10n();
  const bool running = state.server.isRunning;
  serverIcon_->setCodePoint(IconCodes::dns);
  renderServerButtons(running);
  name_->set_text(state.localServerName ? *state.localServerName : std::string(l10n->sNoConfigurado()));
  ip_->set_text(state.addresses ? state.addresses->front() : std::string(l10n->sCargando()));
  port_->set_text("8080");
  clients_->set_text(std::to_string(state.server.clientCount) + " / " +
                     std::to_string(ServerDashboardNotifier::kMaxClients));
  uptime_->set_text(dashboardUptimeText(state));
  version_->set_text(state.version.value_or(std::string(l10n->sCargando())));
  database_->set_text(state.databaseSize.value_or(std::string(l10n->sCargando())));
  // Without a certificate the caption and the value disappear together, as both are in this box;
  // the text is emptied too, so no old fingerprint is left in the label.
  fingerprintBox_->set_visible(state.certificateFingerprint.has_value());
  fingerprint_->set_text(state.certificateFingerprint.value_or(""));

  // Exactly one of the two is visible: the traffic rows, or the line saying that the server isn't
  // active.
  metricRows_->set_visible(running);
  metricsStopped_->set_visible(!running);
  operations_->set_text(formatDashboardCount(state.server.totalOperations));
  sent_->set_text(formatDashboardBytes(state.server.bytesSent));
  received_->set_text(formatDashboardBytes(state.server.bytesReceived));

  // The pointer stays null on a machine without an access point, and the addresses may come later
  // than the card; until both are there nothing is passed on.
  if (hotspot_ && state.addresses) hotspot_->setAddresses(*state.addresses);
  renderDevices(state);
}

// Keeps the rows in step with the client list. shownRunning_ and shownClients_ remember what the
// rows were built from, and subtitles_ holds one label per row, in the clients' order, so that
// index i means the same client in both lists.
void SyncModePage::renderDevices(const ServerDashboardState& state) {
  const auto l10n = currentL10n();
  // Both optionals are empty at first and compare unequal to a real value, so the first state
  // always builds the rows.
  if (shownRunning_ == state.server.isRunning && shownClients_ == state.clients) {
    // Only the times moved: the rows stay, their lines are written again.
    for (std::size_t i = 0; i < state.clients.size() && i < subtitles_.size(); ++i)
      subtitles_[i]->set_text(connectedClientSubtitle(*l10n, state.clients[i], state.now));
    return;
  }
  // Remembered before the early return below, so that the empty text isn't rebuilt at each state
  // either.
  shownRunning_ = state.server.isRunning;
  shownClients_ = state.clients;
  // These labels belong to the rows removed on the next line; pointers kept here would outlive
  // them. With the server stopped the list stays empty even if the state still holds two clients,
  // which is why the loop above is also bounded by its size.
  subtitles_.clear();
  clearChildren(*devices_);
  if (!state.server.isRunning || state.clients.empty()) {
    auto* empty = newSyncLabel("sync-devices-empty", "sync-muted");
    empty->set_text(state.server.isRunning ? l10n->sSinDispositivosConectados().data()
                                           : l10n->sElServidorNoEstaActivo().data());
    // Added after the page was shown, so it has to be shown by itself.
    empty->show();
    devices_->pack_start(*empty, Gtk::PACK_SHRINK);
    return;
  }
  int index = 0;
  for (const ClientInfo& client : state.clients) {
    // Named by position, not by connection: the first client is "sync-device-0", and after it
    // leaves the next one takes that name.
    const std::string name = "sync-device-" + std::to_string(index++);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    row->set_name(name);
    auto* icon = Gtk::make_managed<IconGlyph>(IconCodes::smartphone, 22);
    icon->get_style_context()->add_class("sync-device-icon");
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* title = newSyncLabel(name + "-title", "sync-device-title", false);
    title->set_text(connectedClientTitle(client));
    title->set_ellipsize(Pango::ELLIPSIZE_END);
    auto* subtitle = newSyncLabel(name + "-subtitle", "sync-muted");
    subtitle->set_text(connectedClientSubtitle(*l10n, client, state.now));
    // One entry for each client, in the loop's order; the refresh above depends on it.
    subtitles_.push_back(subtitle);
    texts->pack_start(*title, Gtk::PACK_SHRINK);
    texts->pack_start(*subtitle, Gtk::PACK_SHRINK);
    auto* disconnect = Gtk::make_managed<Gtk::Button>();
    disconnect->set_name(name + "-disconnect");
    disconnect->set_relief(Gtk::RELIEF_NONE);
    disconnect->set_tooltip_text(l10n->sDesconectar().data());
    disconnect->get_style_context()->add_class("sync-device-disconnect");
    disconnect->add(*Gtk::make_managed<IconGlyph>(IconCodes::close, 20));
    disconnect->set_valign(Gtk::ALIGN_CENTER);
    // Copied, because `client` refers into a state that may be gone by the time the button is
    // pressed.
    const std::string id = client.connectionId;
    disconnect->signal_clicked().connect([this, id] { scope_.spawn(disconnectWithReport(this, notifier_, id)); });
    row->pack_start(*icon, Gtk::PACK_SHRINK);
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    row->pack_end(*disconnect, Gtk::PACK_SHRINK);
    row->show_all();
    devices_->pack_start(*row, Gtk::PACK_SHRINK);
  }
}

// Opens the dialog that renames the server. The body and the footer are built by separate
// callbacks, so the entry's pointer travels in a shared box: the first fills it, and Save reads it
// at the press.
void SyncModePage::editServerName() {
  const auto l10n = currentL10n();
  auto entry = std::make_shared<Gtk::Entry*>(nullptr);
  // Read once on opening: states that arrive meanwhile don't overwrite what is being typed.
  const std::string current = notifier_->state().localServerName.value_or("");
  auto shown = showResponsiveDialog<bool>(
      *this, std::string(l10n->sNombreDelServidor()),
      [entry, current](const DialogHandle<bool>&) -> Gtk::Widget* {
        const auto texts = currentL10n();
        auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
        auto* caption = newSyncLabel("sync-name-caption", "sync-row-label");
        caption->set_text(texts->sNombreVisibleEnLaRed().data());
        *entry = Gtk::make_managed<Gtk::Entry>();
        (*entry)->set_name("sync-name-field");
        (*entry)->set_placeholder_text(texts->sEjCajaPrincipal().data());
        (*entry)->set_text(current);
        body->pack_start(*caption, Gtk::PACK_SHRINK);
        body->pack_start(**entry, Gtk::PACK_SHRINK);
        body->show_all();
        return body;
      },
      std::nullopt,
      [this, entry](const DialogHandle<bool>& dialog) -> Gtk::Widget* {
        const auto texts = currentL10n();
        return makeDialogFooter({{.label = std::string(texts->commonCancel()),
                                  .onPressed = [dialog] { dialog.close(); },
                                  .kind = TarvexDialogActionKind::secondary,
                                  .icon = IconCodes::close,
                                  .name = "sync-name-cancel"},
                                 {.label = std::string(texts->commonSave()),
                                  .onPressed =
                                      [this, entry, dialog] {
                                        if (*entry)
                                          scope_.spawn(saveNameWithReport(this, notifier_, (*entry)->get_text(), dialog));
                                      },
                                  .kind = TarvexDialogActionKind::primary,
                                  .icon = IconCodes::save,
                                  .name = "sync-name-save"}});
      },
      DialogSize::large);
  // The page's scope holds the wait for the dialog, so it is asked to stop along with the page's
  // other actions.
  scope_.spawn(awaitDialog(std::move(shown)));
}

}  // namespace tarvex
