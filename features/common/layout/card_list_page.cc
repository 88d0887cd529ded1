// SPDX-License-Identifier: MIT
#include "features/common/layout/card_list_page.h"

#include <glibmm/main.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include "core/l10n/app_localizations.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/layout/buttons.h"
#include "features/common/layout/card_list_parts.h"

namespace tarvex {

// Nests managed boxes once, in the constructor: a fixed header, then an overlay with the create
// button over the faces, whose content is a scroller around the summary and the list. Width drives
// the arrangement: each allocation is compared with wideFrom_, and a change of mode queues layOut
// on the main loop. Both layOut and showSummary decide whether the summary is visible, so they
// share wide_. To refill the summary, call clearedSummary, add the rows, then call showSummary.
CardListPage::CardListPage(Options options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      wideFrom_(options.wideFrom),
      summaryOnlyWhenWide_(options.summaryOnlyWhenWide) {
  set_name(options.name);
  if (options.header != nullptr) pack_start(*options.header, Gtk::PACK_SHRINK);
  page_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  page_->set_margin_start(16);
  page_->set_margin_end(16);
  page_->set_margin_top(options.header != nullptr ? 12 : 16);
  page_->set_margin_bottom(96);
  columns_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  columns_->set_valign(Gtk::ALIGN_START);
  list_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  list_->set_name(options.name + "-list");
  list_->set_hexpand(true);
  list_->set_valign(Gtk::ALIGN_START);
  summary_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  summary_->set_name(options.name + "-summary");
  summary_->get_style_context()->add_class("list-summary");
  summary_->set_valign(Gtk::ALIGN_START);
  columns_->pack_start(*summary_, Gtk::PACK_SHRINK);
  columns_->pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  page_->pack_start(*columns_, Gtk::PACK_SHRINK);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(*page_);
  auto* empty = Gtk::make_managed<EmptyState>(std::move(options.empty));
  faces_ = Gtk::make_managed<AsyncContent>(
      *scroller, AsyncContent::Options{.name = options.facesName.empty() ? options.name : options.facesName, .errorTitle = options.errorTitle, .empty = empty});
  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  overlay->add(*faces_);
  addCornerButton(*overlay, options.createIcon, options.createLabel, options.createName, std::move(options.onCreate));
  pack_start(*overlay, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  faces_->showLoading();
}

CardListPage::~CardListPage() { WidgetLiveness(*this).end(); }

void CardListPage::addPageHeader(Gtk::Widget& header) {
  page_->pack_start(header, Gtk::PACK_SHRINK);
  // pack_start puts the header after the columns, so it is moved to index 0; a second header would
  // land above the first.
  page_->reorder_child(header, 0);
  header.show_all();
}

Gtk::Box& CardListPage::clearedSummary() {
  clearChildren(*summary_);
  summary_->pack_start(*cardListLabel(std::string(currentL10n()->sResumen()), "list-summary-title"), Gtk::PACK_SHRINK);
  return *summary_;
}

// Wide: the list, and the summary 300 wide on its right; narrow: the summary
// above the list, or none.
void CardListPage::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const bool wide = allocation.get_width() >= wideFrom_;
  // wide_ starts empty, so the first allocation always queues a layout; later ones do so only when
  // the limit is crossed, as from 1023 to 1024 with the default.
  if (wide_ == wide) return;
  wide_ = wide;
  // layOut changes size requests and orientation, which ask for a new resize, so it waits until
  // the current allocation is over.
  Glib::signal_idle().connect_once(whileAlive(*this, [this, wide] { layOut(wide); }));
}

void CardListPage::layOut(bool wide) {
  columns_->set_orientation(wide ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL);
  // The list is the only other child, so index 1 is right of it and index 0 above it.
  columns_->reorder_child(*summary_, wide ? 1 : 0);
  summary_->set_size_request(wide ? 300 : -1, -1);
  if (summaryOnlyWhenWide_) summary_->set_visible(wide);
}

void CardListPage::showSummary() {
  summary_->show_all();
  // show_all also shows the panel itself, which would undo the hiding done by layOut on a narrow
  // page. Before the first allocation there is no mode yet, and layOut settles it.
  if (summaryOnlyWhenWide_ && wide_) summary_->set_visible(*wide_);
}

}  // namespace tarvex
