// SPDX-License-Identifier: MIT
#include "features/common/table/record_list_page.h"

#include <gtkmm/box.h>
#include <gtkmm/overlay.h>

#include "features/common/kit/async_content.h"
#include "features/common/layout/buttons.h"

namespace tarvex {

// Stacks a list page from its options: the filter bar, then the faces that switch between loading,
// error, empty and content. It returns pointers to the parts the caller fills later, the table's
// box among them. The widgets are managed and live with the page. `filters` is dereferenced
// unchecked, so it must be set.
RecordListPage layOutRecordList(Gtk::Box& page, RecordListOptions options) {
  RecordListPage parts;
  page.set_name(options.name);
  page.get_style_context()->add_class(options.name);
  page.set_border_width(12);
  page.pack_start(*options.filters, Gtk::PACK_SHRINK);
  parts.table = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  // What the content face will hold: the table's box alone, or a column with the key figures above
  // it.
  Gtk::Box* holder = parts.table;
  if (options.withKpis) {
    holder = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    parts.kpis = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    parts.kpis->set_margin_start(options.kpiInset);
    parts.kpis->set_margin_end(options.kpiInset);
    holder->pack_start(*parts.kpis, Gtk::PACK_SHRINK);
    holder->pack_start(*parts.table, Gtk::PACK_EXPAND_WIDGET);
  }
  // A given emptyFace wins, and `options.empty` is then not used.
  Gtk::Widget* empty = options.emptyFace;
  if (empty == nullptr) empty = Gtk::make_managed<EmptyState>(std::move(options.empty));
  // Without a facesName, the page "purchases" gets faces named "purchases-content".
  parts.faces = Gtk::make_managed<AsyncContent>(
      *holder, AsyncContent::Options{.name = options.facesName.empty() ? options.name + "-content" : options.facesName,
                                     .errorTitle = options.errorTitle,
                                     .empty = empty});
  // The button lies over the faces, not inside one, so switching between them does not take it
  // away.
  if (options.onCreate) {
    auto* overlay = Gtk::make_managed<Gtk::Overlay>();
    overlay->add(*parts.faces);
    addCornerButton(*overlay, options.createIcon, options.createLabel, options.createName, std::move(options.onCreate));
    page.pack_start(*overlay, Gtk::PACK_EXPAND_WIDGET);
  } else {
    page.pack_start(*parts.faces, Gtk::PACK_EXPAND_WIDGET);
  }
  page.show_all();
  return parts;
}

}  // namespace tarvex
