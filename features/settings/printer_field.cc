// SPDX-License-Identifier: MIT
#include "features/settings/printer_field.h"

#include <gtkmm.h>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/printing/printing_service.h"
#include "repositories/settings/app_setting_repository_provider.h"

namespace tarvex {
namespace {

// Draws one printer setting: a combo box of the system's printers with a refresh button, messages
// for an empty list or an unavailable choice, and an error view with a retry. One listener notes
// the stored address, another the printer list with its loading and error state, and each then
// calls render(), which redraws from these fields. A choice made by the user is only written to
// the settings; stored_ changes when the address listener reports it. The rendering_ flag tells
// the user's choices from the changes render() makes to the combo.
const ComponentCss printerFieldCss("printer_field", R"(
.printer-field-muted { color: @on_surface_variant; font-size: smaller; }
.printer-field-error { color: @error; font-size: smaller; }
.printer-field-icon { color: @on_surface_variant; }
)");

// styleClass may be null and name may be empty; the label then goes without it.
Gtk::Label* printerFieldLabel(const std::string& text, const char* styleClass, const std::string& name = {}) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  if (styleClass) label->get_style_context()->add_class(styleClass);
  if (!name.empty()) label->set_name(name);
  return label;
}

// Touches nothing of the field, which may be destroyed while the write runs. The key and the
// address are taken by value and the repository is held by a shared_ptr, so the coroutine itself
// keeps what the write needs.
Task<void> storePrinterChoice(ProviderContainer& container, std::string key, std::string url) {
  std::shared_ptr<AppSettingRepository> settings = container.read(appSettingRepositoryProvider);
  auto write = settings->set(std::move(key), std::move(url));
  co_await std::move(write);
}

}  // namespace

PrinterField::PrinterField(ProviderContainer& container, PrinterRole role)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4),
      container_(container),
      role_(role),
      roleName_(role == PrinterRole::ticket ? "ticket" : "document") {
  set_name("printer_field_" + roleName_);
  const auto l10n = currentL10n();

  field_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* icon = Gtk::make_managed<IconGlyph>(IconCodes::print, 22);
  icon->get_style_context()->add_class("printer-field-icon");
  icon->set_valign(Gtk::ALIGN_START);
  field_->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  column->pack_start(*printerFieldLabel(printerRoleLabel(role_, *l10n), nullptr), Gtk::PACK_SHRINK);
  combo_ = Gtk::make_managed<Gtk::ComboBoxText>();
  combo_->set_name("printer_combo_" + roleName_);
  combo_->signal_changed().connect([this] {
    const int row = combo_->get_active_row_number();
    // The signal also fires for changes made by render(), which must not be stored as choices. A
    // combo with nothing selected reports row -1. Otherwise the row number indexes entries_, which
    // render() fills in the same order as the combo.
    if (rendering_ || row < 0 || static_cast<std::size_t>(row) >= entries_.size()) return;
    spawn(storePrinterChoice(container_, std::string(printerRoleSettingKey(role_)), entries_[row].value));
  });
  column->pack_start(*combo_, Gtk::PACK_SHRINK);
  auto* helper = printerFieldLabel(printerRoleHelperText(role_, *l10n), "printer-field-muted");
  // The line limit takes effect only together with wrapping and an ellipsis; a longer text is cut
  // in its fourth line.
  helper->set_lines(4);
  helper->set_ellipsize(Pango::ELLIPSIZE_END);
  column->pack_start(*helper, Gtk::PACK_SHRINK);
  field_->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  refresh_ = Gtk::make_managed<Gtk::Button>();
  refresh_->set_name("printer_refresh_" + roleName_);
  refresh_->set_relief(Gtk::RELIEF_NONE);
  refresh_->set_tooltip_text(std::string(l10n->sActualizar()));
  refresh_->set_valign(Gtk::ALIGN_START);
  refresh_->add(*Gtk::make_managed<IconGlyph>(IconCodes::refresh, 20));
  refresh_->signal_clicked().connect([this] { refreshPrinters(); });
  // The icon is shown first, because show_all() passes over a widget marked no-show-all together
  // with its children. After that render() alone shows or hides the button.
  refresh_->show_all_children();
  refresh_->set_no_show_all(true);
  field_->pack_start(*refresh_, Gtk::PACK_SHRINK);
  pack_start(*field_, Gtk::PACK_SHRINK);

  none_ = printerFieldLabel(std::string(l10n->sNoHayImpresorasDisponibles()), "printer-field-muted",
                            "printer_none_" + roleName_);
  none_->set_no_show_all(true);
  pack_start(*none_, Gtk::PACK_SHRINK);
  unavailable_ = printerFieldLabel(std::string(l10n->sLaImpresoraSeleccionadaNoEstaDisponible()),
                                   "printer-field-error", "printer_unavailable_" + roleName_);
  unavailable_->set_no_show_all(true);
  pack_start(*unavailable_, Gtk::PACK_SHRINK);

  failure_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  failure_->pack_start(*printerFieldLabel(std::string(l10n->errorUnexpected()), "printer-field-error",
                                          "printer_error_" + roleName_),
                       Gtk::PACK_SHRINK);
  auto* retry = Gtk::make_managed<Gtk::Button>();
  retry->set_name("printer_retry_" + roleName_);
  retry->set_relief(Gtk::RELIEF_NONE);
  retry->set_halign(Gtk::ALIGN_START);
  auto* retryContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  retryContent->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::refresh, 18), Gtk::PACK_SHRINK);
  retryContent->pack_start(*Gtk::make_managed<Gtk::Label>(std::string(l10n->sActualizar())), Gtk::PACK_SHRINK);
  retry->add(*retryContent);
  retry->signal_clicked().connect([this] { refreshPrinters(); });
  failure_->pack_start(*retry, Gtk::PACK_SHRINK);
  failure_->set_no_show_all(true);
  // Shows the contents but not the box itself, so a single set_visible() in render() brings up the
  // whole error view.
  failure_->show_all_children();
  pack_start(*failure_, Gtk::PACK_SHRINK);
  show_all();

  const auto& addressProvider =
      role_ == PrinterRole::ticket ? selectedTicketPrinterUrlProvider : selectedDocumentPrinterUrlProvider;
  // Listening starts only after the widgets exist, since render() uses them.
  address_ = container_.listen(
      addressProvider,
      [this](const AsyncValue<std::string>& url) {
        // No value, whether still loading or failed, counts as an empty address.
        stored_ = url.valueOrNull() ? *url.valueOrNull() : std::string();
        render();
      },
      {}, true);
  printersChanges_ = container_.listen(
      systemPrintersProvider,
      [this](const AsyncValue<std::vector<Printer>>& printers) {
        printersLoading_ = printers.isLoading();
        printersError_ = printers.hasError() ? printers.error() : nullptr;
        printers_ = printers.valueOrNull() ? *printers.valueOrNull() : std::vector<Printer>();
        render();
      },
      {}, true);
}

PrinterField::~PrinterField() = default;

// Serves both the refresh and the retry button. The states of the new query come back through the
// printersChanges_ listener.
void PrinterField::refreshPrinters() {
  // Not from inside the button's own handler chain of a rebuild.
  Glib::signal_idle().connect_once(whileAlive(*this, [this] { container_.invalidate(systemPrintersProvider); }));
}

void PrinterField::render() {
  const auto l10n = currentL10n();
  // Set while the combo is refilled: remove_all() and set_active() can emit the changed signal,
  // and without the flag a redraw would overwrite the stored printer. It has to be cleared again
  // at the end, or the user's choices would be ignored.
  rendering_ = true;
  // An error left from the last attempt does not count while a new one runs, so during a retry the
  // field is back, though disabled.
  const bool failed = !printersLoading_ && printersError_;
  field_->set_visible(!failed);
  failure_->set_visible(failed);
  // Without a usable list the choices are built from nothing, so the stored printer is not looked
  // up in a list that is not known yet.
  const PrinterChoices choices =
      printersLoading_ || failed ? printerChoices({}, "", *l10n) : printerChoices(printers_, stored_, *l10n);
  entries_ = choices.entries;
  combo_->remove_all();
  // Row 0 stands unless an entry matches the stored address. With the values "", "a" and "b" and
  // "b" stored, i = 2 matches and the third row is selected; with "c" stored it stays at 0.
  int selected = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    combo_->append(entries_[i].text);
    if (!printersLoading_ && entries_[i].value == stored_) selected = static_cast<int>(i);
  }
  combo_->set_active(selected);
  const bool listed = !printersLoading_ && !failed;
  // While loading, the combo stands on row 0 whatever is stored, so it takes no input until the
  // list is there.
  combo_->set_sensitive(listed);
  refresh_->set_visible(listed);
  none_->set_visible(listed && printers_.empty());
  unavailable_->set_visible(listed && (choices.missing || choices.unavailable));
  rendering_ = false;
}

}  // namespace tarvex
