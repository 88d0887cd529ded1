// SPDX-License-Identifier: MIT
#include "features/sync/hotspot_card.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/services/hotspot/hotspot_display.h"
#include "features/common/clipboard/app_clipboard.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/step_failure.h"
#include "features/common/layout/buttons.h"
#include "features/common/layout/chips.h"
#include "features/common/layout/placeholders.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/common/theme/component_css.h"
#include "features/sync/hotspot_dialogs.h"
#include "features/sync/sync_card_parts.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Shows the hotspot provider's state in a card and sends the user's actions back to its notifier.
// Changes take one path: the provider's listener calls render, which keeps the state in shown_ and
// updates the widgets, while the click handlers read shown_ or start a task in scope_. Switching
// on or off therefore never edits the widgets directly; it goes through the notifier and comes
// back as a new state. A timer tied to mapping asks the notifier for fresh readings. Revealing the
// pass phrase and new addresses are local matters, handled by rendering shown_ again.
const ComponentCss hotspotCardCss("hotspot-card", R"(
.hotspot-icon-button { padding: 4px; min-width: 0; min-height: 0; }
.hotspot-icon-button.start { color: @primary; }
.hotspot-icon-button.stop { color: @error; }
)");

// The button is shown here because render adds some of these after the card's own show_all() has
// run. A kind of "start" or "stop" picks the colour from the style sheet above.
Gtk::Button* newIconButton(const std::string& name, int icon, const std::string& tooltip, const char* kind = nullptr) {
  auto* button =
      flatIconButton(icon, name, tooltip, {.size = 20, .classes = {"hotspot-icon-button", kind}, .centred = false});
  button->show_all();
  return button;
}

// Only the on state sets colours; off and unknown differ in their label and keep the chip's
// default colours.
TarvexChip* newStatusChip(HotspotState state) {
  const auto l10n = currentL10n();
  TarvexChip::Options options;
  switch (state) {
    case HotspotState::on:
      options.label = std::string(l10n->sActivo());
      options.foreground = "on_primary_container";
      options.background = "primary_container";
      break;
    case HotspotState::off: options.label = std::string(l10n->sDetenido()); break;
    case HotspotState::unknown: options.label = std::string(l10n->sDesconocida()); break;
  }
  auto* chip = Gtk::make_managed<TarvexChip>(options);
  chip->set_name("hotspot-status");
  return chip;
}

}  // namespace

// A null clock is replaced by the system's, so the timer code can use clock_ without a check.
HotspotCard::HotspotCard(ProviderContainer& container, std::vector<std::string> addresses, std::shared_ptr<Clock> clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      container_(container),
      addresses_(std::move(addresses)),
      clock_(clock ? std::move(clock) : systemClock()) {
  const auto l10n = currentL10n();
  set_name("hotspot-card");
  get_style_context()->add_class("sync-card");

  auto title = newSyncSectionTitle("hotspot-title", IconCodes::wifiOff, std::string(l10n->sPuntoDeAcceso()));
  titleIcon_ = title.icon;
  trailing_ = title.trailing;
  pack_start(*title.box, Gtk::PACK_SHRINK);

  // The network name, public, and the pass phrase, hidden until asked for.
  auto ssidRow = newSyncInfoRow("hotspot-ssid", std::string(l10n->sNombreDeLaRed()), "");
  ssid_ = ssidRow.value;
  auto* ssidCopy = newIconButton("hotspot-ssid-copy", IconCodes::copy, std::string(l10n->commonCopy()));
  ssidCopy->signal_clicked().connect([this] {
    // The config is looked up at the click, not when the row is built, so the current name is
    // copied, and nothing happens while there is no config.
    if (shown_.config) copy(shown_.config->ssid());
  });
  ssidRow.box->pack_end(*ssidCopy, Gtk::PACK_SHRINK);
  pack_start(*ssidRow.box, Gtk::PACK_SHRINK);

  auto passwordRow = newSyncInfoRow("hotspot-password", std::string(l10n->sContrasena()), "");
  password_ = passwordRow.value;
  auto* passwordCopy = newIconButton("hotspot-password-copy", IconCodes::copy, std::string(l10n->commonCopy()));
  passwordCopy->signal_clicked().connect([this] {
    // Takes the pass phrase from the state, not from the label, so it copies the real text even
    // while the label shows dots.
    if (shown_.config) copy(shown_.config->password());
  });
  passwordToggle_ = newIconButton("hotspot-password-toggle", IconCodes::visibility, "");
  // render uses this pointer unchecked, so the button's direct child must stay an IconGlyph;
  // wrapping the icon in a box would make the cast give null.
  passwordEye_ = dynamic_cast<IconGlyph*>(passwordToggle_->get_child());
  passwordToggle_->signal_clicked().connect([this] {
    passwordVisible_ = !passwordVisible_;
    render(shown_);
  });
  // pack_end fills from the far edge inwards, so the copy button ends up outermost, in line with
  // the one in the row above, and the toggle sits to its left.
  passwordRow.box->pack_end(*passwordCopy, Gtk::PACK_SHRINK);
  passwordRow.box->pack_end(*passwordToggle_, Gtk::PACK_SHRINK);
  pack_start(*passwordRow.box, Gtk::PACK_SHRINK);

  qr_ = Gtk::make_managed<Gtk::Button>();
  qr_->set_name("hotspot-qr");
  auto* qrContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  qrContent->set_halign(Gtk::ALIGN_CENTER);
  qrContent->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::qrCode, 18), Gtk::PACK_SHRINK);
  qrContent->pack_start(*Gtk::make_managed<Gtk::Label>(l10n->sHotspotQr().data()), Gtk::PACK_SHRINK);
  qr_->add(*qrContent);
  qr_->signal_clicked().connect([this] {
    // The dialog takes the config by value, so it goes on showing this copy if the state changes
    // while it is open.
    if (shown_.config && !shown_.busy) scope_.spawn(showHotspotQrDialog(*this, *shown_.config));
  });
  pack_start(*qr_, Gtk::PACK_SHRINK);

  auto ipRow = newSyncInfoRow("hotspot-ip", std::string(l10n->sIp()), "");
  ipRow_ = ipRow.box;
  ip_ = ipRow.value;
  pack_start(*ipRow_, Gtk::PACK_SHRINK);

  show_all();
  // Set after show_all() so that a later show_all() on a parent cannot reveal the row; from here
  // only render decides whether it shows.
  ipRow_->set_no_show_all(true);
  // Subscribed only after the widgets are built, since render uses their pointers without checks.
  states_ = container_.listen(hotspotProvider, [this](const HotspotUiState& state) { render(state); }, {}, true);

  // Reads once on becoming visible, so the user does not wait a full period for the first update,
  // and then hands over to the timer.
  signal_map().connect([this] {
    refresh();
    refreshTimer_ = clock_->schedule(kRefreshEvery, [this] { refresh(); }, true);
  });
  // A hidden card stops polling; mapping it again starts a new timer.
  signal_unmap().connect([this] { refreshTimer_.cancel(); });
}

HotspotCard::~HotspotCard() {
  // The timer, the listener and the tasks all use this object, so each is stopped before the
  // members are destroyed.
  refreshTimer_.cancel();
  states_.cancel();
  scope_.requestStop();
}

void HotspotCard::setAddresses(std::vector<std::string> addresses) {
  addresses_ = std::move(addresses);
  render(shown_);
}

void HotspotCard::refresh() {
  // Where no access point can be created there is nothing to poll, so the tick ends here; the
  // timer keeps running and the check is made again next time.
  if (!container_.read(hotspotProvider).canCreate) return;
  scope_.spawn(container_.read(hotspotProvider.notifier())->refresh());
}

void HotspotCard::runSwitch(bool on) {
  auto holder = container_.read(hotspotProvider.notifier());
  // The lambda captures nothing on purpose: the coroutine can outlive this call, and captures
  // would die with the local lambda, whereas parameters are kept in the coroutine's own frame. The
  // shared holder also keeps the notifier alive across the wait.
  auto run = [](HotspotCard* self, std::shared_ptr<HotspotNotifier> holder, bool on) -> Task<void> {
    // Made before the wait, because afterwards the card may be gone and self must not be used to
    // find out.
    WidgetLiveness alive(*self);
    const auto l10n = currentL10n();
    try {
      // The call stands inside the try together with the wait, so a failure while starting is
      // reported like one that comes later, and neither reaches the success message.
      auto action = on ? holder->enable() : holder->disable();
      co_await std::move(action);
    } catch (...) {
      showStepFailure(alive);
      co_return;
    }
    if (Gtk::Widget* mounted = alive.mounted())
      showTarvexSnackbar(*mounted, std::string(on ? l10n->sHotspotActivado() : l10n->sHotspotDesactivado()),
                         SnackbarVariant::success);
  };
  scope_.spawn(run(this, std::move(holder), on));
}

void HotspotCard::copy(std::string text) {
  // Takes the text by value for the same reason as in runSwitch: it must live in the coroutine's
  // frame until the write ends.
  auto run = [](HotspotCard* self, std::string text) -> Task<void> {
    WidgetLiveness alive(*self);
    auto write = appClipboard()->setText(std::move(text));
    co_await std::move(write);
    if (Gtk::Widget* mounted = alive.mounted())
      showTarvexSnackbar(*mounted, std::string(currentL10n()->sCopiadoAlPortapapeles()), SnackbarVariant::success);
  };
  scope_.spawn(run(this, std::move(text)));
}

void HotspotCard::render(const HotspotUiState& state) {
  // Kept for the click handlers and for later redraws. Those redraws pass shown_ itself, so state
  // may refer to the very object assigned here.
  shown_ = state;
  const auto l10n = currentL10n();
  titleIcon_->setCodePoint(state.state == HotspotState::on ? IconCodes::wifi : IconCodes::wifiOff);

  // The trailing buttons are rebuilt for every state, so no pointer to them may be kept between
  // renders.
  clearChildren(*trailing_);
  auto* settings = newIconButton("hotspot-settings", IconCodes::settings, std::string(l10n->sConfigurarPuntoDeAcceso()));
  settings->set_sensitive(!state.busy);
  settings->signal_clicked().connect([this] { scope_.spawn(showHotspotConfigDialog(*this, container_)); });
  trailing_->pack_start(*settings, Gtk::PACK_SHRINK);
  if (state.canCreate) {
    // Unknown counts as not on: it gives the play button, and a click calls runSwitch(true), which
    // enables the access point.
    const bool on = state.state == HotspotState::on;
    auto* toggle = on ? newIconButton("hotspot-switch", IconCodes::stop, std::string(l10n->sDesactivarPuntoDeAcceso()), "stop")
                      : newIconButton("hotspot-switch", IconCodes::playArrow, std::string(l10n->sActivarPuntoDeAcceso()), "start");
    toggle->set_sensitive(!state.busy);
    toggle->signal_clicked().connect([this, on] { runSwitch(!on); });
    trailing_->pack_start(*toggle, Gtk::PACK_SHRINK);
  }
  // The spinner takes the chip's place while a change is under way, as the state is then about to
  // change.
  if (state.busy) {
    auto* spinner = runningSpinner("hotspot-busy");
    spinner->show();
    trailing_->pack_start(*spinner, Gtk::PACK_SHRINK);
  } else {
    auto* chip = newStatusChip(state.state);
    chip->show_all();
    trailing_->pack_start(*chip, Gtk::PACK_SHRINK);
  }

  ssid_->set_text(state.config ? state.config->ssid() : "");
  // The test reads as (visible and config) ? password : dots, so with no config the dots stay even
  // when the toggle is on. Their number is fixed at eight and does not give away the real length.
  password_->set_text(passwordVisible_ && state.config ? state.config->password() : "••••••••");
  // The icon shows what a click will do, not the present state: the crossed-out eye while the text
  // is readable.
  passwordEye_->setCodePoint(passwordVisible_ ? IconCodes::visibilityOff : IconCodes::visibility);
  passwordToggle_->set_tooltip_text(passwordVisible_ ? l10n->sOcultarContrasena().data() : l10n->sMostrarContrasena().data());
  qr_->set_sensitive(!state.busy);

  // An address is looked for only while the access point is on; otherwise, or when none fits, the
  // row is hidden and its text emptied.
  const auto address = state.state == HotspotState::on ? selectHotspotIp(addresses_) : std::nullopt;
  ipRow_->set_visible(address.has_value());
  ip_->set_text(address.value_or(""));
}

}  // namespace tarvex
