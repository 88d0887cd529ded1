// SPDX-License-Identifier: MIT
#include "features/sync/client_setup_page.h"

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include "core/l10n/app_localizations.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/buttons.h"
#include "features/common/layout/kit_button.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "features/common/layout/centred_column.h"
#include "features/sync/sync_card_parts.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/layout/breakpoints.h"
#include "presentation/sync/server_address_rules.h"

namespace tarvex {
namespace {

// Leads a device through connecting to a server: choose a discovered, typed or previously used
// one, compare its certificate fingerprint, and wait for the connection. The constructor builds
// the panels once; from then on the notifier's states drive the page, and render() shows the one
// panel that fits. Widget handlers call the notifier and leave the visible result to the next
// state, while scope_ runs the calls that take time. settingText_ marks text written by the page
// itself, so that it isn't taken for typing.
constexpr int kClientSetupMaxWidth = 520;

// Tabs are styled through two opposite classes, active and inactive, and markActive() has to keep
// exactly one of them on each tab. The connected panel colours its icon through the icon-glyph
// class, which the constructor adds by hand.
const ComponentCss clientSetupCss("client-setup", R"(
.client-setup-page { background-color: @surface; }
.client-setup-title { color: @text_primary; font-size: 20px; font-weight: 600; }
.client-setup-caption { color: @text_secondary; }
.client-setup-status { border-radius: 12px; padding: 12px; }
.client-setup-status.connected { background-color: alpha(@tertiary, 0.12); }
.client-setup-status.connected label, .client-setup-status.connected .icon-glyph { color: @tertiary; }
.client-setup-status-title { font-weight: 700; }
.client-setup-error { background-color: @error_container; border-radius: 8px; padding: 12px; }
.client-setup-error label { color: @on_error_container; }
.client-setup-address-error { color: @error; }
.client-setup-tab { border-radius: 8px; padding: 8px 12px; background-image: none; box-shadow: none; }
.client-setup-tab.active { background-color: @primary; color: @on_primary; }
.client-setup-tab.active label { color: @on_primary; }
.client-setup-tab.inactive { background-color: @surface_container_high; }
.client-setup-tab.inactive label { color: @text_secondary; }
.client-setup-searching { background-color: @surface_container_low; border-radius: 12px; padding: 16px; }
.client-setup-server { background-image: none; background-color: @surface_container_low; border: 1px solid @outline_variant; border-radius: 12px; padding: 12px; box-shadow: none; }
.client-setup-server:hover { background-color: @surface_container_high; }
.client-setup-server-name { font-weight: 700; color: @text_primary; }
.client-setup-server-address { font-size: 12px; color: @text_secondary; }
.client-setup-fingerprint { background-color: @surface_container_low; border: 1px solid @outline_variant; border-radius: 12px; padding: 16px; }
.client-setup-fingerprint-text { font-family: monospace; font-size: 13px; color: @text_primary; }
)");

// Returns the tab with neither the active nor the inactive class; the first render() decides which
// it gets. The label is named after the tab, as in "client-setup-manual-label".
Gtk::Button* newTab(const std::string& name, int icon, const std::string& text) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(name);
  button->set_relief(Gtk::RELIEF_NONE);
  button->get_style_context()->add_class("client-setup-tab");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_halign(Gtk::ALIGN_CENTER);
  row->pack_start(*Gtk::make_managed<IconGlyph>(icon, 18), Gtk::PACK_SHRINK);
  auto* label = newSyncLabel(name + "-label", "", false);
  label->set_text(text);
  row->pack_start(*label, Gtk::PACK_SHRINK);
  button->add(*row);
  return button;
}

// A server to connect to: its icon, its name over its address, an arrow.
Gtk::Button* newServerTile(const std::string& widgetName, const std::string& serverName, const std::string& key) {
  // Used for discovered servers and for the last one. The key is only shown here; the caller
  // connects the click and decides what it reaches.
  auto* tile = Gtk::make_managed<Gtk::Button>();
  tile->set_name(widgetName);
  tile->set_relief(Gtk::RELIEF_NONE);
  tile->get_style_context()->add_class("client-setup-server");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* name = newSyncLabel(widgetName + "-name", "client-setup-server-name", false);
  name->set_text(serverName);
  auto* address = newSyncLabel(widgetName + "-address", "client-setup-server-address", false);
  address->set_text(key);
  texts->pack_start(*name, Gtk::PACK_SHRINK);
  texts->pack_start(*address, Gtk::PACK_SHRINK);
  row->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::dns, 24), Gtk::PACK_SHRINK);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  row->pack_end(*Gtk::make_managed<IconGlyph>(IconCodes::arrowForward, 18), Gtk::PACK_SHRINK);
  tile->add(*row);
  // Tiles are made during render(), after the constructor's show_all(), so each has to show its
  // own children.
  tile->show_all();
  return tile;
}

// "host:port" of a "ws://host:port/ws" address.
std::string addressOf(std::string url) {
  if (url.starts_with("ws://")) url.erase(0, 5);
  if (url.ends_with("/ws")) url.erase(url.size() - 3);
  return url;
}

// Removes the opposite class before adding the wanted one. Repeating the same call changes
// nothing, so render() can make it for every state.
void markActive(Gtk::Button& tab, bool active) {
  auto style = tab.get_style_context();
  style->remove_class(active ? "inactive" : "active");
  style->add_class(active ? "active" : "inactive");
}

}  // namespace

// Creates the notifier first, since the handlers below use it, then builds the panels, and only at
// the end listens and starts. The handlers hold this page's bare pointer and rely on the
// destructor to stop the stream and the running calls.
ClientSetupPage::ClientSetupPage(ProviderContainer& container, std::function<void(bool)> onConnected,
                                 std::function<void()> onClose, std::shared_ptr<Clock> clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      notifier_(std::make_shared<ClientSetupNotifier>(container, std::move(onConnected), std::move(clock))),
      onClose_(std::move(onClose)) {
  const auto l10n = currentL10n();
  set_name("client-setup-page");
  get_style_context()->add_class("client-setup-page");

  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  // No horizontal scrolling: the content must fit the page's width and can only run over
  // downwards.
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  auto* column = Gtk::make_managed<CentredColumn>(kClientSetupMaxWidth);
  column->set_valign(Gtk::ALIGN_CENTER);
  column->set_margin_top(24);
  column->set_margin_bottom(24);
  column->set_margin_start(16);
  column->set_margin_end(16);
  scroller->add(*column);

  auto* card = newSyncCard("client-setup-card");
  card->set_spacing(16);
  column->add(*card);
  // The card's inner margin: 40 from the narrow breakpoint up, 20 below
  // (the card's own padding is 20).
  column->signal_size_allocate().connect([card](Gtk::Allocation& allocation) {
    // Measured on the column's own width, not the window's. On a wide column the border of 20 and
    // the padding of 20 make the 40; on a narrow one the border is 0.
    const unsigned extra = Breakpoints::isNarrow(allocation.get_width()) ? 0 : 20;
    // Setting the border asks for a new layout, which comes back to this handler. Writing it only
    // when it differs lets that end after one more round.
    if (card->get_border_width() != extra) card->set_border_width(extra);
  });

  // Header: the back arrow and the title.
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* back = flatIconButton(IconCodes::arrowBack, "client-setup-back", std::string(l10n->commonBack()),
                              {.size = 22, .centred = false});
  back->signal_clicked().connect([this] {
    // The notifier runs the given callback when it is ready to leave, so the page doesn't close
    // itself on the click. An empty onClose_ is allowed and does nothing.
    scope_.spawn(notifier_->back([this] {
      if (onClose_) onClose_();
    }));
  });
  auto* title = newSyncLabel("client-setup-title", "client-setup-title");
  title->set_text(l10n->sConectarAlServidor().data());
  header->pack_start(*back, Gtk::PACK_SHRINK);
  header->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  card->pack_start(*header, Gtk::PACK_SHRINK);

  // The device's name.
  auto* nameCaption = newSyncLabel("client-setup-device-caption", "client-setup-caption");
  nameCaption->set_text(l10n->sNombreDeEsteDispositivo().data());
  deviceName_ = Gtk::make_managed<Gtk::Entry>();
  deviceName_->set_name("client-setup-device-name");
  deviceName_->set_placeholder_text(l10n->sPorDefectoSeraElUsuarioConElQue().data());
  deviceName_->signal_changed().connect([this] {
    // render() writing the name also emits this signal; without the check the page would report
    // the notifier's own value back as an edit.
    if (!settingText_) notifier_->setDeviceName(deviceName_->get_text());
  });
  card->pack_start(*nameCaption, Gtk::PACK_SHRINK);
  card->pack_start(*deviceName_, Gtk::PACK_SHRINK);

  // Connected.
  connected_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  connected_->set_name("client-setup-connected");
  connected_->get_style_context()->add_class("client-setup-status");
  connected_->get_style_context()->add_class("connected");
  auto* connectedIcon = Gtk::make_managed<IconGlyph>(IconCodes::checkCircle, 24);
  // Needed for the stylesheet's connected rule, which selects the icon by this class.
  connectedIcon->get_style_context()->add_class("icon-glyph");
  auto* connectedTexts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* connectedTitle = newSyncLabel("client-setup-connected-title", "client-setup-status-title");
  connectedTitle->set_text(l10n->sConectado().data());
  connectedName_ = newSyncLabel("client-setup-connected-name", "");
  connectedTexts->pack_start(*connectedTitle, Gtk::PACK_SHRINK);
  connectedTexts->pack_start(*connectedName_, Gtk::PACK_SHRINK);
  connected_->pack_start(*connectedIcon, Gtk::PACK_SHRINK);
  connected_->pack_start(*connectedTexts, Gtk::PACK_EXPAND_WIDGET);
  card->pack_start(*connected_, Gtk::PACK_SHRINK);

  // Connecting.
  connecting_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  connecting_->set_name("client-setup-connecting");
  // Created at rest; render() starts it with the connecting panel and stops it otherwise.
  spinner_ = Gtk::make_managed<Gtk::Spinner>();
  spinner_->set_size_request(48, 48);
  spinner_->set_halign(Gtk::ALIGN_CENTER);
  auto* connectingText = newSyncLabel("client-setup-connecting-text", "client-setup-caption");
  connectingText->set_xalign(0.5);
  connectingText->set_text(l10n->sConectandoAlServidor().data());
  connecting_->pack_start(*spinner_, Gtk::PACK_SHRINK);
  connecting_->pack_start(*connectingText, Gtk::PACK_SHRINK);
  card->pack_start(*connecting_, Gtk::PACK_SHRINK);

  // The server's certificate, to compare with its dashboard before the first connection.
  fingerprint_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  fingerprint_->set_name("client-setup-fingerprint");
  fingerprint_->get_style_context()->add_class("client-setup-fingerprint");
  auto fingerprintTitle = newSyncSectionTitle("client-setup-fingerprint-title", IconCodes::verifiedUser,
                                              std::string(l10n->syncServerFingerprint()));
  fingerprintServer_ = newSyncLabel("client-setup-fingerprint-server", "client-setup-caption");
  fingerprintText_ = newSyncLabel("client-setup-fingerprint-text", "client-setup-fingerprint-text");
  // Lets the user select and copy the fingerprint, which helps when comparing a long text.
  fingerprintText_->set_selectable(true);
  auto* fingerprintHint = newSyncLabel("client-setup-fingerprint-hint", "client-setup-caption");
  fingerprintHint->set_text(l10n->syncCompareFingerprint().data());
  auto* fingerprintActions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  // Both buttons get the same width, whatever the length of their translated labels.
  fingerprintActions->set_homogeneous(true);
  auto* cancel = Gtk::make_managed<KitButton>(KitButtonOptions{.variant = KitButtonVariant::outline,
                                                               .width = KitButtonWidth::expand,
                                                               .icon = IconCodes::close,
                                                               .label = std::string(l10n->commonCancel())},
                                              [this] { notifier_->cancelConnection(); });
  cancel->set_name("client-setup-fingerprint-cancel");
  // Confirming starts a task in scope_, whereas cancelling is a plain call that is finished when
  // it returns.
  auto* confirm = Gtk::make_managed<KitButton>(KitButtonOptions{.variant = KitButtonVariant::primary,
                                                                .width = KitButtonWidth::expand,
                                                                .icon = IconCodes::link,
                                                                .label = std::string(l10n->sConectar())},
                                               [this] { scope_.spawn(notifier_->confirmConnection()); });
  confirm->set_name("client-setup-fingerprint-confirm");
  fingerprintActions->pack_start(*cancel);
  fingerprintActions->pack_start(*confirm);
  fingerprint_->pack_start(*fingerprintTitle.box, Gtk::PACK_SHRINK);
  fingerprint_->pack_start(*fingerprintServer_, Gtk::PACK_SHRINK);
  fingerprint_->pack_start(*fingerprintText_, Gtk::PACK_SHRINK);
  fingerprint_->pack_start(*fingerprintHint, Gtk::PACK_SHRINK);
  fingerprint_->pack_start(*fingerprintActions, Gtk::PACK_SHRINK);
  card->pack_start(*fingerprint_, Gtk::PACK_SHRINK);

  // Choosing: discovered servers or a typed address.
  choosing_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  choosing_->set_name("client-setup-choosing");
  auto* tabs = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  tabs->set_homogeneous(true);
  discoverTab_ = newTab("client-setup-discover", IconCodes::wifi, std::string(l10n->sDescubrir()));
  manualTab_ = newTab("client-setup-manual", IconCodes::edit, std::string(l10n->sManual()));
  // Neither tab changes its own look: both only set the notifier's mode, and render() then marks
  // the tab and swaps the panels. Clicking the tab already in use is therefore harmless.
  discoverTab_->signal_clicked().connect([this] { notifier_->setManualEntry(false); });
  manualTab_->signal_clicked().connect([this] { notifier_->setManualEntry(true); });
  tabs->pack_start(*discoverTab_);
  tabs->pack_start(*manualTab_);
  choosing_->pack_start(*tabs, Gtk::PACK_SHRINK);

  // The server of this device's last connection, first: a change of cashier
  // needs no new pairing.
  lastServerBox_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  lastServerBox_->set_name("client-setup-last");
  choosing_->pack_start(*lastServerBox_, Gtk::PACK_SHRINK);

  // Sits inside the choosing panel, so an error can be seen only while that panel is up, even if
  // the state still carries one during a new attempt.
  error_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  error_->set_name("client-setup-error");
  error_->get_style_context()->add_class("client-setup-error");
  errorText_ = newSyncLabel("client-setup-error-text", "");
  error_->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::error, 20), Gtk::PACK_SHRINK);
  error_->pack_start(*errorText_, Gtk::PACK_EXPAND_WIDGET);
  choosing_->pack_start(*error_, Gtk::PACK_SHRINK);

  manual_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  manual_->set_name("client-setup-manual-entry");
  auto* addressCaption = newSyncLabel("client-setup-address-caption", "client-setup-caption");
  addressCaption->set_text(l10n->sIpDelServidorHostPort().data());
  address_ = Gtk::make_managed<Gtk::Entry>();
  address_->set_name("client-setup-address");
  address_->set_placeholder_text("192.168.1.100:8080");
  // Only a hint for on-screen keyboards. GTK doesn't reject other characters because of it, hence
  // the filter in the handler below.
  address_->set_input_purpose(Gtk::INPUT_PURPOSE_NUMBER);
  address_->signal_changed().connect([this] {
    if (settingText_) return;
    const std::string typed = address_->get_text();
    // Typed and filtered text are compared to see whether anything was dropped; if not, the entry
    // is left alone and its cursor stays put.
    const std::string kept = filterServerAddressInput(typed);
    if (kept != typed) {
      // Letters and the like are dropped, typed or pasted.
      settingText_ = true;
      // Read before set_text(), which moves the cursor.
      const int position = address_->get_position();
      address_->set_text(kept);
      // The filtered text may be shorter than the old cursor position: with the cursor at 5 and 4
      // characters kept, it goes to 4.
      address_->set_position(std::min<int>(position, static_cast<int>(kept.size())));
      settingText_ = false;
    }
    // Reached with or without a correction, so the notifier only ever gets filtered text from this
    // entry.
    notifier_->setAddress(kept);
  });
  address_->signal_activate().connect([this] {
    // Enter doesn't pass through the connect button, so the disabled state that render() gives the
    // button wouldn't stop it. The address error is checked here instead.
    if (!notifier_->state().addressError) scope_.spawn(notifier_->connectToAddress());
  });
  auto* addressHelp = newSyncLabel("client-setup-address-help", "client-setup-caption");
  addressHelp->set_text(l10n->sPuertoPorDefecto8080().data());
  addressError_ = newSyncLabel("client-setup-address-error", "client-setup-address-error");
  connect_ = Gtk::make_managed<KitButton>(KitButtonOptions{.variant = KitButtonVariant::primary,
                                                           .width = KitButtonWidth::expand,
                                                           .icon = IconCodes::link,
                                                           .label = std::string(l10n->sConectar())},
                                          [this] { scope_.spawn(notifier_->connectToAddress()); });
  connect_->set_name("client-setup-connect");
  manual_->pack_start(*addressCaption, Gtk::PACK_SHRINK);
  manual_->pack_start(*address_, Gtk::PACK_SHRINK);
  manual_->pack_start(*addressHelp, Gtk::PACK_SHRINK);
  manual_->pack_start(*addressError_, Gtk::PACK_SHRINK);
  manual_->pack_start(*connect_, Gtk::PACK_SHRINK);
  choosing_->pack_start(*manual_, Gtk::PACK_SHRINK);

  discovered_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  discovered_->set_name("client-setup-discovered");
  auto* serversCaption = newSyncLabel("client-setup-servers-caption", "client-setup-status-title");
  serversCaption->set_text(l10n->sServidoresEnLaRed().data());
  searching_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  searching_->set_name("client-setup-searching");
  searching_->get_style_context()->add_class("client-setup-searching");
  auto* searchingText = newSyncLabel("client-setup-searching-text", "client-setup-caption");
  searchingText->set_text(l10n->sBuscandoServidores().data());
  // Runs from the start and is never stopped by the page; it disappears together with the
  // searching row.
  auto* searchingSpinner = runningSpinner();
  searching_->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::wifiFind, 22), Gtk::PACK_SHRINK);
  searching_->pack_start(*searchingText, Gtk::PACK_EXPAND_WIDGET);
  searching_->pack_end(*searchingSpinner, Gtk::PACK_SHRINK);
  auto* serversScroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  serversScroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // Makes the scroller ask for the height of its tiles, so a short list takes little room. From
  // 250 pixels on it stops growing and scrolls.
  serversScroller->set_propagate_natural_height(true);
  serversScroller->set_max_content_height(250);
  servers_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  servers_->set_name("client-setup-servers");
  serversScroller->add(*servers_);
  auto* typeInstead = Gtk::make_managed<Gtk::Button>(l10n->sNoApareceIngresaLaIpManualmente().data());
  typeInstead->set_name("client-setup-type-address");
  typeInstead->set_relief(Gtk::RELIEF_NONE);
  // Does the same as the manual tab, for a user whose server isn't in the list.
  typeInstead->signal_clicked().connect([this] { notifier_->setManualEntry(true); });
  discovered_->pack_start(*serversCaption, Gtk::PACK_SHRINK);
  discovered_->pack_start(*searching_, Gtk::PACK_SHRINK);
  discovered_->pack_start(*serversScroller, Gtk::PACK_SHRINK);
  discovered_->pack_start(*typeInstead, Gtk::PACK_SHRINK);
  choosing_->pack_start(*discovered_, Gtk::PACK_SHRINK);
  card->pack_start(*choosing_, Gtk::PACK_SHRINK);

  show_all();
  // The order matters. show_all() skips widgets with this flag along with their children, so
  // setting it earlier would leave the panels empty once they are made visible. Set afterwards, it
  // keeps a later show_all() from a parent from bringing back what render() has hidden.
  for (Gtk::Widget* part : std::initializer_list<Gtk::Widget*>{connected_, connecting_, fingerprint_, choosing_, error_,
                                                                manual_, discovered_, searching_, lastServerBox_})
    part->set_no_show_all(true);
  // Listens before start() is spawned, so that states sent while starting reach the page.
  states_ = notifier_->stream().listen([this](const ClientSetupState& state) { render(state); });
  scope_.spawn(notifier_->start());
}

ClientSetupPage::~ClientSetupPage() {
  // The stream goes first, so no state can reach render() while the widgets are being taken down.
  // After that the running calls are asked to stop.
  states_.cancel();
  scope_.requestStop();
}

// Brings the whole page in line with one state. Hidden panels are updated too, which keeps them
// right for the moment they appear; only the server tiles are skipped when their data is
// unchanged.
void ClientSetupPage::render(const ClientSetupState& state) {
  const auto l10n = currentL10n();
  // Covers both writes below, as each would otherwise count as typing and send the text back to
  // the notifier.
  settingText_ = true;
  // Each keystroke comes back here as a state. Writing only text that differs keeps the cursor
  // from jumping while the user types.
  if (deviceName_->get_text() != state.deviceName) deviceName_->set_text(state.deviceName);
  if (address_->get_text() != state.address) address_->set_text(state.address);
  settingText_ = false;

  // Exactly one of these four flags is true, with connected ahead of connecting, then pending,
  // then choosing. A pending server during an attempt, for example, gives connecting alone, and
  // the fingerprint is hidden.
  const bool connected = state.clientState == SyncClientState::connected;
  const bool pending = !connected && !state.connecting && state.pendingServer.has_value();
  const bool connecting = !connected && state.connecting;
  const bool choosing = !connected && !connecting && !pending;
  connected_->set_visible(connected);
  // Falls back to the general word for a server when the state has no name for it.
  connectedName_->set_text(state.connectedServerName.value_or(std::string(l10n->sServidor())));
  connecting_->set_visible(connecting);
  // The animation runs only while its panel is shown.
  if (connecting) spinner_->start();
  else spinner_->stop();
  fingerprint_->set_visible(pending);
  // Without a pending server the old texts stay in place, but the panel is hidden then, as the
  // pending flag requires one.
  if (state.pendingServer) {
    fingerprintServer_->set_text(state.pendingServer->name);
    fingerprintText_->set_text(state.pendingServer->certificateFingerprint);
  }
  choosing_->set_visible(choosing);
  markActive(*discoverTab_, !state.manualEntry);
  markActive(*manualTab_, state.manualEntry);
  error_->set_visible(state.connectionError.has_value());
  errorText_->set_text(state.connectionError.value_or(""));
  manual_->set_visible(state.manualEntry);
  addressError_->set_visible(state.addressError.has_value());
  addressError_->set_text(state.addressError.value_or(""));
  // Follows the address error alone, the same test that the Enter key makes.
  connect_->setDisabled(state.addressError.has_value());
  discovered_->set_visible(!state.manualEntry);
  // Depends only on the list being empty, so the searching row gives way as soon as the first
  // server is found.
  searching_->set_visible(state.discovered.empty());
  renderServers(state);
  renderLastServer(state);
}

void ClientSetupPage::renderServers(const ClientSetupState& state) {
  // States also arrive for reasons such as typing. Rebuilding the tiles for each would replace a
  // button under the pointer, perhaps between press and release.
  if (state.discovered == shownServers_) return;
  shownServers_ = state.discovered;
  clearChildren(*servers_);
  // Numbers the tiles by their place in the list, so after a rebuild the same name can belong to
  // another server.
  int index = 0;
  for (const DiscoveredServer& server : state.discovered) {
    auto* tile = newServerTile("client-setup-server-" + std::to_string(index++), server.name, server.key());
    // Copies the server, because the state it comes from may be gone by the time of the click.
    tile->signal_clicked().connect([this, server] { scope_.spawn(notifier_->connectToDiscovered(server)); });
    servers_->pack_start(*tile, Gtk::PACK_SHRINK);
  }
}

// Replaces the single tile only when the last server has changed, then hides the box if there is
// none.
void ClientSetupPage::renderLastServer(const ClientSetupState& state) {
  if (state.lastServer == shownLastServer_) return;
  shownLastServer_ = state.lastServer;
  if (lastServer_ != nullptr) {
    // The tile is taken out of the box, deleted, and its pointer cleared. If the new state has no
    // last server, the next call then finds nothing to delete a second time.
    lastServerBox_->remove(*lastServer_);
    delete lastServer_;
    lastServer_ = nullptr;
  }
  lastServerBox_->set_visible(state.lastServer.has_value());
  if (!state.lastServer) return;
  // Shows the address without its scheme and path, in the same short form as a typed one.
  lastServer_ = newServerTile("client-setup-last-server", state.lastServer->name, addressOf(state.lastServer->url));
  // Unlike the discovered tiles it passes no server: the notifier knows the last one, and the
  // tile's text is for show only.
  lastServer_->signal_clicked().connect([this] { scope_.spawn(notifier_->connectToLast()); });
  lastServerBox_->pack_start(*lastServer_, Gtk::PACK_SHRINK);
}

}  // namespace tarvex
