// SPDX-License-Identifier: MIT
#include "features/reports/report_figure_tab.h"

#include <glibmm/main.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include "features/common/errors/widget_liveness.h"
#include "features/common/filters/report_filters_bar.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/placeholders.h"
#include "features/common/layout/scrolled_column.h"
#include "presentation/reports/reports_date_range.h"
#include "presentation/reports/reports_provider.h"

namespace tarvex {

// Frames a report tab and redraws its body from the latest figures. The constructor builds the
// filter bar and column, follows the shared range and queues a first drawing; subclasses register
// figures through follow, whose changes queue more. Drawing waits for the idle handler, so the
// pure virtual render is not called while the subclass is still being constructed.
ReportFigureTab::ReportFigureTab(ProviderContainer& container, std::string name)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), container_(container), name_(std::move(name)) {
  set_name(name_);
  set_border_width(12);
  ProviderContainer* owner = &container_;
  bar_ = Gtk::make_managed<ReportFiltersBar>(ReportFiltersBar::Options{
      .range = container_.read(reportsDateRangeProvider),
      .onRangeChanged = [owner](ReportDateRange range) {
        owner->read(reportsDateRangeProvider.notifier())->set(std::move(range));
      },
      .clock = container_.read(reportsClockProvider)});
  pack_start(*bar_, Gtk::PACK_SHRINK);
  column_ = packScrolledColumn(*this, 16, 4);
  column_->set_name(name_ + "-body");
  subscriptions_ += container_.listen(reportsDateRangeProvider, [this](const ReportDateRange& range) {
    bar_->setRange(range);
  });
  show_all();
  queueRender();
}

// The queued idle callback captures this; the destructor body ends the liveness while the members
// still exist.
ReportFigureTab::~ReportFigureTab() { WidgetLiveness(*this).end(); }

void ReportFigureTab::queueRender() {
  if (renderQueued_) return;
  renderQueued_ = true;
  // Figures arrive one by one: one drawing after the last of a burst.
  Glib::signal_idle().connect_once(whileAlive(*this, [this] {
    // Cleared before drawing, so a request made during draw queues another pass instead of being
    // dropped.
    renderQueued_ = false;
    draw();
  }));
}

void ReportFigureTab::draw() {
  clearChildren(*column_);
  render(*column_);
  // GTK 3 widgets start hidden, so newly rendered children need this.
  column_->show_all();
}

// Stops at the first figure without a value: a failed first figure shows its error even if the
// second is loading. On false the column already holds the replacement.
bool ReportFigureTab::figuresReady(Gtk::Box& column, std::initializer_list<FigureStatus> figures) {
  for (const FigureStatus& figure : figures) {
    if (figure.loading) {
      auto* spinner = runningSpinner(name_ + "-loading", 48, 240);
      column.pack_start(*spinner, Gtk::PACK_EXPAND_WIDGET);
      return false;
    }
    if (figure.error) {
      auto* error = Gtk::make_managed<ErrorState>(figure.error, figure.errorTitle);
      error->set_name(name_ + "-error");
      column.pack_start(*error, Gtk::PACK_EXPAND_WIDGET);
      return false;
    }
  }
  return true;
}

}  // namespace tarvex
