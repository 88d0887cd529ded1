// SPDX-License-Identifier: MIT
#include "features/dashboard/sales_trend_chart.h"

#include <memory>
#include <vector>

#include "core/providers/provider_container.h"
#include "features/common/chart/zoomable_line_chart.h"
#include "features/common/kit/clear_children.h"
#include "features/common/theme/component_css.h"
#include "presentation/dashboard/dashboard_display.h"
#include "presentation/dashboard/dashboard_provider.h"
#include "presentation/theme/theme_tokens.h"

namespace tarvex {
namespace {

// Shows the daily sales history as a line chart, or an empty placeholder when there is no line to
// draw. Each notification of the history provider either fills the existing chart with new data or
// swaps the one child of the frame. The frame sets its height from its width alone and hands its
// whole area to whichever child it holds.
constexpr int kTrendVisibleDays = 7;

}  // namespace

// Without a window of its own the frame shares its parent's coordinates, so on_size_allocate can
// pass the allocation to the child unchanged.
TrendChartFrame::TrendChartFrame() { set_has_window(false); }

void TrendChartFrame::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  if (const Gtk::Widget* child = get_child(); child != nullptr && child->get_visible())
    child->get_preferred_width(minimum, natural);
  natural = minimum;  // as wide as it is offered, never asking for more
}

void TrendChartFrame::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  minimum = natural = trendFrameHeight(width);
}

void TrendChartFrame::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  if (Gtk::Widget* child = get_child(); child != nullptr && child->get_visible()) child->size_allocate(allocation);
}

SalesTrendChart::SalesTrendChart(ProviderContainer& container) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  frame_ = Gtk::make_managed<TrendChartFrame>();
  frame_->set_name("dashboard-trend");
  pack_start(*frame_, Gtk::PACK_SHRINK);
  history_ = container.listen(
      dashboardHistoricalSalesProvider,
      [this](const AsyncValue<std::vector<SalesByDay>>& history) {
        if (!history.hasValue() || !salesTrendHasLine(history.value())) {
          // A placeholder already on show is kept, so repeated empty, loading or failed states
          // rebuild nothing.
          if (Gtk::Widget* shown = frame_->get_child(); shown != nullptr && shown->get_name() == "dashboard-trend-empty")
            return;
          clearChildren(*frame_);
          // The clearing has removed the chart, so the pointer must be reset or the next history
          // would call setData on a widget that is gone.
          chart_ = nullptr;
          auto* empty = Gtk::make_managed<Gtk::Box>();
          empty->set_name("dashboard-trend-empty");
          frame_->add(*empty);
          empty->show();
          return;
        }
        // The builder outlives this callback and may be copied, so the rows are copied once into
        // shared storage that it owns.
        auto rows = std::make_shared<const std::vector<SalesByDay>>(history.value());
        const Argb primary = themeColour("primary", installedBrightness());
        auto build = [rows, primary](double minX, double maxX) { return salesTrendLine(*rows, minX, maxX, primary); };
        const int count = static_cast<int>(rows->size());
        if (chart_ != nullptr) return chart_->setData(count, build);
        // Only the placeholder can be here, and a Gtk::Bin holds a single child, so it has to
        // leave before the chart is added.
        clearChildren(*frame_);
        chart_ = Gtk::make_managed<ZoomableLineChart>(count, build, kTrendVisibleDays);
        chart_->set_name("dashboard-trend-chart");
        frame_->add(*chart_);
        chart_->show_all();
      },
      {}, true);
  show_all();
}

}  // namespace tarvex
