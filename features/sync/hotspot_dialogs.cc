// SPDX-License-Identifier: MIT
#include "features/sync/hotspot_dialogs.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <memory>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/services/hotspot/hotspot_display.h"
#include "core/utils/trim.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/common/theme/component_css.h"
#include "features/sync/qr_code_view.h"
#include "features/sync/sync_card_parts.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/sync/hotspot_notifier.h"

namespace tarvex {
namespace {

// Builds two dialogs for the access point: one shows its credentials as a QR code and as text, the
// other edits them. Each public function hands showResponsiveDialog one builder for the body and
// one for the footer, then returns a task that ends with the dialog. In the configuration dialog
// the save button lives in the footer and the fields in the body, so a shared pointer cell links
// the two. Saving checks the input, waits for the notifier's update and only then closes the
// dialog.
constexpr int kQrSizePx = 220;

const ComponentCss hotspotDialogsCss("hotspot-dialogs", R"(
.hotspot-config-error { color: @error; }
.hotspot-qr-help { color: @text_secondary; }
)");

// The form of the configuration dialog; it keeps its own work so that a
// save still under way ends with it.
class HotspotConfigForm : public Gtk::Box {
 public:
  HotspotConfigForm(ProviderContainer& container, DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), container_(container), dialog_(std::move(dialog)) {
    set_name("hotspot-config-form");
    const auto l10n = currentL10n();
    // A copy read once, so a state change that arrives while the user types does not overwrite the
    // fields.
    const auto config = container_.read(hotspotProvider).config;
    auto* ssidCaption = newSyncLabel("hotspot-config-ssid-caption", "sync-row-label");
    ssidCaption->set_text(l10n->sNombreDeLaRed().data());
    ssid_.set_name("hotspot-config-ssid");
    ssid_.set_placeholder_text("Tarvex POS");
    // Counts characters, as fits does, and uses the same upper limit, so typed text cannot be too
    // long; the lower limits are checked on saving.
    ssid_.set_max_length(32);
    ssid_.set_text(config ? config->ssid() : "");
    auto* passwordCaption = newSyncLabel("hotspot-config-password-caption", "sync-row-label");
    passwordCaption->set_text(l10n->sContrasena().data());
    auto* passwordRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    password_.set_name("hotspot-config-password");
    password_.set_max_length(63);
    password_.set_visibility(false);
    password_.set_invisible_char(U'•');
    password_.set_text(config ? config->password() : "");
    showPassword_.set_name("hotspot-config-show-password");
    showPassword_.set_relief(Gtk::RELIEF_NONE);
    showPassword_.set_tooltip_text(l10n->sMostrarContrasena().data());
    showPassword_.add(eye_);
    showPassword_.signal_clicked().connect([this] {
      // Flipped first, so the line below reads the new visibility and the icon matches what the
      // field now shows.
      password_.set_visibility(!password_.get_visibility());
      eye_.setCodePoint(password_.get_visibility() ? IconCodes::visibility : IconCodes::visibilityOff);
    });
    passwordRow->pack_start(password_, Gtk::PACK_EXPAND_WIDGET);
    passwordRow->pack_start(showPassword_, Gtk::PACK_SHRINK);
    error_ = newSyncLabel("hotspot-config-error", "hotspot-config-error");
    // Keeps the show_all() below from showing an empty error line; saveNow shows it when the input
    // is refused.
    error_->set_no_show_all(true);
    pack_start(*ssidCaption, Gtk::PACK_SHRINK);
    pack_start(ssid_, Gtk::PACK_SHRINK);
    pack_start(*passwordCaption, Gtk::PACK_SHRINK);
    pack_start(*passwordRow, Gtk::PACK_SHRINK);
    pack_start(*error_, Gtk::PACK_SHRINK);
    show_all();
  }
  ~HotspotConfigForm() override { scope_.requestStop(); }

  // Only the name is trimmed: " Shop " is saved as "Shop", while spaces around the pass phrase
  // count as part of it. Both strings are copies, so later typing does not affect a save already
  // started.
  void save() { scope_.spawn(saveNow(trimWhiteSpace(ssid_.get_text().raw()), password_.get_text().raw())); }

 private:
  // Both limits are inclusive and count characters, not bytes: "café" takes five bytes in UTF-8
  // but has length 4, so as a pass phrase it fails the minimum of 8.
  static bool fits(const std::string& text, std::size_t low, std::size_t high) {
    const std::size_t length = Glib::ustring(text).size();
    return length >= low && length <= high;
  }

  Task<void> saveNow(std::string ssid, std::string password) {
    // An empty name fails here, since the placeholder is only a hint and not the entry's text. On
    // refusal nothing is sent and the dialog stays open for correction.
    if (!isValidHotspotSsid(ssid) || !isValidHotspotPassword(password) || !fits(ssid, 1, 32) ||
        !fits(password, 8, 63)) {
      error_->set_text(currentL10n()->sHotspotCredencialesInvalidas().data());
      error_->show();
      co_return;
    }
    // Clears the message left by an earlier refused attempt.
    error_->hide();
    WidgetLiveness alive(*this);
    // Held in a local so that the notifier stays alive during the update even if the form goes
    // away.
    auto holder = container_.read(hotspotProvider.notifier());
    auto update = holder->updateConfig(std::move(ssid), std::move(password));
    co_await std::move(update);
    Gtk::Widget* mounted = alive.mounted();
    // The dialog was closed during the update, so there is nothing left to close or to show the
    // message on, and this form's members must not be touched.
    if (mounted == nullptr) co_return;
    // Shown before closing, because mounted belongs to the dialog's contents and may not outlast
    // it.
    showTarvexSnackbar(*mounted, std::string(currentL10n()->sHotspotConfigGuardada()), SnackbarVariant::success);
    dialog_.close(true);
  }

  ProviderContainer& container_;
  DialogHandle<bool> dialog_;
  // The entries, the button and the icon are members held by value and live exactly as long as the
  // form; error_ is a managed label owned by the box.
  Gtk::Entry ssid_;
  Gtk::Entry password_;
  Gtk::Button showPassword_;
  IconGlyph eye_{IconCodes::visibilityOff, 20};
  Gtk::Label* error_ = nullptr;
  // Members are destroyed in reverse order, so the scope goes before the fields and the dialog
  // handle that its tasks use.
  AsyncScope scope_;  // last
};

// Drops the dialog's result, since callers only need to know when it ends. As this is the
// coroutine, the two functions below are ordinary ones: their bodies run at the call, while the
// context reference is certain to be valid.
Task<void> awaitHotspotDialog(Task<std::optional<bool>> shown) {
  co_await std::move(shown);
}

}  // namespace

// The config comes by value and is copied again into the body's builder, so neither depends on the
// card's state afterwards.
Task<void> showHotspotQrDialog(Gtk::Widget& context, HotspotConfig config) {
  const auto l10n = currentL10n();
  auto shown = showResponsiveDialog<bool>(
      context, std::string(l10n->sHotspotQrTitulo()),
      [config](const DialogHandle<bool>&) -> Gtk::Widget* {
        const auto texts = currentL10n();
        auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
        auto* help = newSyncLabel("hotspot-qr-help", "hotspot-qr-help");
        help->set_text(texts->sHotspotQrAyuda().data());
        help->set_justify(Gtk::JUSTIFY_CENTER);
        help->set_xalign(0.5);
        auto* code = Gtk::make_managed<QrCodeView>(hotspotWifiQrPayload(config), kQrSizePx);
        code->set_name("hotspot-qr-code");
        body->pack_start(*help, Gtk::PACK_SHRINK);
        body->pack_start(*code, Gtk::PACK_SHRINK);
        // The same credentials in readable form, for a device that cannot scan the code; the pass
        // phrase is not masked here.
        body->pack_start(*newSyncInfoRow("hotspot-qr-ssid", std::string(texts->sNombreDeLaRed()), config.ssid()).box,
                         Gtk::PACK_SHRINK);
        body->pack_start(
            *newSyncInfoRow("hotspot-qr-password", std::string(texts->sContrasena()), config.password()).box,
            Gtk::PACK_SHRINK);
        body->show_all();
        return body;
      },
      std::nullopt,
      [](const DialogHandle<bool>& dialog) -> Gtk::Widget* {
        auto* footer = makeDialogFooter({{.label = std::string(currentL10n()->commonClose()),
                                          .onPressed = [dialog] { dialog.close(); },
                                          .kind = TarvexDialogActionKind::secondary,
                                          .icon = IconCodes::close,
                                          .name = "hotspot-qr-close"}});
        return footer;
      },
      DialogSize::small);
  return awaitHotspotDialog(std::move(shown));
}

Task<void> showHotspotConfigDialog(Gtk::Widget& context, ProviderContainer& container) {
  const auto l10n = currentL10n();
  // Both builders hold this cell, so it outlives this function. The body's builder fills it with
  // the form and the footer's save button reads it at the click; until the body is built it holds
  // null.
  auto form = std::make_shared<HotspotConfigForm*>(nullptr);
  auto shown = showResponsiveDialog<bool>(
      context, std::string(l10n->sConfigurarPuntoDeAcceso()),
      [&container, form](const DialogHandle<bool>& dialog) -> Gtk::Widget* {
        *form = Gtk::make_managed<HotspotConfigForm>(container, dialog);
        return *form;
      },
      std::nullopt,
      [form](const DialogHandle<bool>& dialog) -> Gtk::Widget* {
        const auto texts = currentL10n();
        return makeDialogFooter({cancelDialogAction([dialog] { dialog.close(); }, "hotspot-config-cancel"),
                                 {.label = std::string(texts->commonSave()),
                                  .onPressed = [form] {
                                    // Does not close the dialog: save() returns before the update
                                    // is done, and refused input must leave the form open.
                                    if (*form) (*form)->save();
                                  },
                                  .kind = TarvexDialogActionKind::primary,
                                  .icon = IconCodes::save,
                                  .name = "hotspot-config-save"}});
      },
      DialogSize::small);
  return awaitHotspotDialog(std::move(shown));
}

}  // namespace tarvex
