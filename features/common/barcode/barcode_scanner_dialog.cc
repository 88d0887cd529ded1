// SPDX-License-Identifier: MIT
#include "features/common/barcode/barcode_scanner_dialog.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <memory>

#include "core/l10n/app_localizations.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Asks for one code in a small responsive dialog and hands back the text without its outer
// whitespace. The content builder makes the entry and puts its pointer in a shared slot, from
// which the footer's confirm action reads it. Enter in the entry and the confirm action both go
// through scannedCodeOf, so a blank field closes nothing on either path, while cancelling closes
// without a code.
const ComponentCss barcodeScannerDialogCss("barcode-scanner-dialog", R"(
.barcode-scanner-field { border: 1px solid @outline; border-radius: 8px; padding: 4px 8px; }
.barcode-scanner-field-label { color: @on_surface_variant; font-size: 12px; }
.barcode-scanner-icon { color: @primary; }
)");

// Cuts outer spaces, tabs and line breaks but keeps inner ones: " A1 2\t" has first = 1 and last =
// 4, so substr(1, 4) gives "A1 2". Empty or blank text gives nullopt, which both callers take as a
// reason to leave the dialog open.
std::optional<std::string> scannedCodeOf(const Gtk::Entry& entry) {
  const std::string text = entry.get_text();
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::nullopt;
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

Task<std::optional<std::string>> showBarcodeScannerDialog(Gtk::Widget& context) {
  const auto l10n = currentL10n();
  // The entry belongs to the dialog's widgets; the footer reaches it here.
  auto field = std::make_shared<Gtk::Entry*>(nullptr);
  // Both builders hold the slot by copy, so it lasts as long as either of them does, whatever
  // happens to this function's locals.
  return showResponsiveDialog<std::string>(
      context, std::string(l10n->scanCodeTitle()),
      [field](const DialogHandle<std::string>& dialog) -> Gtk::Widget* {
        const auto l10n = currentL10n();
        auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
        auto* label = Gtk::make_managed<Gtk::Label>(std::string(l10n->productCodeLabel()));
        label->set_xalign(0);
        label->get_style_context()->add_class("barcode-scanner-field-label");
        body->pack_start(*label, Gtk::PACK_SHRINK);
        auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
        row->get_style_context()->add_class("barcode-scanner-field");
        auto* icon = Gtk::make_managed<IconGlyph>(IconCodes::qrCodeScanner, 20);
        icon->get_style_context()->add_class("barcode-scanner-icon");
        row->pack_start(*icon, Gtk::PACK_SHRINK);
        auto* entry = Gtk::make_managed<Gtk::Entry>();
        entry->set_name("barcode-scanner-field");
        entry->set_placeholder_text(std::string(l10n->scanCodeHint()));
        entry->set_has_frame(false);
        entry->signal_activate().connect([entry, dialog] {
          if (auto code = scannedCodeOf(*entry)) dialog.close(*code);
        });
        row->pack_start(*entry, Gtk::PACK_EXPAND_WIDGET);
        body->pack_start(*row, Gtk::PACK_SHRINK);
        *field = entry;
        // Focused once it is on screen, so a scanner can type at once.
        entry->signal_map().connect([entry] {
          // The map signal comes while the dialog is still being shown, so the focus is taken on a
          // later turn of the main loop. The dialog may be closed before that turn comes, hence
          // whileAlive around the raw entry pointer.
          Glib::signal_idle().connect_once(whileAlive(*entry, [entry] { entry->grab_focus(); }));
        });
        return body;
      },
      std::string(l10n->scanCodeSubtitle()),
      [field](const DialogHandle<std::string>& dialog) -> Gtk::Widget* {
        const auto l10n = currentL10n();
        return makeDialogFooter({
            cancelDialogAction([dialog] { dialog.close(); }, "barcode-scanner-cancel"),
            TarvexDialogAction{.label = std::string(l10n->commonConfirm()),
                               .onPressed =
                                   [dialog, field] {
                                     // The slot stays null until the content builder has run; a
                                     // press before that does nothing.
                                     if (*field == nullptr) return;
                                     if (auto code = scannedCodeOf(**field)) dialog.close(*code);
                                   },
                               .kind = TarvexDialogActionKind::primary,
                               .icon = IconCodes::check,
                               .name = "barcode-scanner-confirm"},
        });
      },
      DialogSize::small);
}

}  // namespace tarvex
