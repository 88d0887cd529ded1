// SPDX-License-Identifier: MIT
#include "features/common/table/export_menu_button.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>

#include "core/l10n/app_localizations.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/table/sortable_table_view.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {

// Builds a flat icon button with a popover of export entries, and hands the chosen
// TableExportFormat to the caller's callback; the export itself is the callback's work. A local
// table gives each entry its format, name suffix, icon and label, and one loop turns the rows into
// buttons. The widgets are managed, so the returned button belongs in a container, which then owns
// it.
Gtk::MenuButton* makeExportMenuButton(const std::string& name, int iconSize,
                                      std::function<void(TableExportFormat)> onChosen) {
  const auto l10n = currentL10n();
  auto* button = Gtk::make_managed<Gtk::MenuButton>();
  button->set_name(name);
  button->set_tooltip_text(std::string(l10n->commonExport()));
  button->set_relief(Gtk::RELIEF_NONE);
  button->add(*Gtk::make_managed<IconGlyph>(IconCodes::download, iconSize));

  auto* popover = Gtk::make_managed<Gtk::Popover>(*button);
  popover->set_name(name + "-menu");
  auto* entries = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  struct Entry {
    TableExportFormat format;
    const char* suffix;
    int icon;
    std::string label;
  };
  const Entry list[] = {{TableExportFormat::xls, "-xls", IconCodes::tableChart, "Excel (.xlsx)"},
                        {TableExportFormat::pdf, "-pdf", IconCodes::pictureAsPdf, "PDF (.pdf)"},
                        {TableExportFormat::printPdf, "-print", IconCodes::print, std::string(l10n->sImprimir())}};
  // The entries share one callback object, so any state it holds is common to them. It is called
  // without a check and must not be empty.
  auto chosen = std::make_shared<std::function<void(TableExportFormat)>>(std::move(onChosen));
  for (const Entry& entry : list) {
    auto* item = Gtk::make_managed<Gtk::Button>();
    // With the name "sales-export" the first entry becomes "sales-export-xls".
    item->set_name(name + entry.suffix);
    item->set_relief(Gtk::RELIEF_NONE);
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    line->pack_start(*Gtk::make_managed<IconGlyph>(entry.icon, 18), Gtk::PACK_SHRINK);
    auto* label = Gtk::make_managed<Gtk::Label>(entry.label);
    label->set_xalign(0);
    line->pack_start(*label, Gtk::PACK_SHRINK);
    item->add(*line);
    // The format is captured by value because `list` is gone by the time of a click.
    item->signal_clicked().connect([popover, chosen, format = entry.format] {
      popover->popdown();
      (*chosen)(format);
    });
    entries->pack_start(*item, Gtk::PACK_SHRINK);
  }
  // Shows the entries but not the popover, which stays closed until the button is clicked.
  entries->show_all();
  popover->add(*entries);
  button->set_popover(*popover);
  return button;
}

}  // namespace tarvex
