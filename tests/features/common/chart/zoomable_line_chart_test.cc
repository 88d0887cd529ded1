// SPDX-License-Identifier: MIT
#include "features/common/chart/zoomable_line_chart.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <utility>

#include "features/common/chart/line_chart_view.h"
#include "features/common/theme/component_css.h"
#include "features/support/frame_wait.h"
#include "features/support/pointer_gestures.h"
#include "features/support/widget_harness.h"
#include "presentation/theme/theme_tokens.h"
#include "support/manual_clock.h"

namespace tarvex {
namespace {

using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::TestWindow;

// A month of daily sales, the way a report screen builds its chart.
LineChartData salesChart(double minX, double maxX) {
  // Both curves stay between 0 and 1000 over the whole month: sales peak near 961 around day 23,
  // and costs run from 180 to 420.
  LineChartData data;
  data.minX = minX;
  data.maxX = maxX;
  data.minY = 0;
  data.maxY = 1000;
  data.topReserved = 8;
  ChartLine sales;
  ChartLine costs;
  // The 31 points go in whatever range is asked for; minX and maxX alone choose the part in view.
  // Days 0 to 30 make an extent of 30.
  for (int day = 0; day <= 30; ++day) {
    sales.points.push_back({double(day), 520 + 300 * std::sin(day / 3.0) + 6 * day});
    costs.points.push_back({double(day), 300 + 120 * std::cos(day / 4.0)});
  }
  const ThemeBrightness brightness = installedBrightness();
  sales.colour = themeColour("primary", brightness);
  sales.fillBelow = withOpacity(themeColour("primary", brightness), 0.12);
  sales.showDots = true;
  costs.colour = themeColour("tertiary", brightness);
  data.lines = {sales, costs};
  data.leftLabels = {[](double v) { return std::to_string(static_cast<int>(v)); }, 250, 40};
  // Positions count from 0 and labels from 1, so x = 24 reads "D25".
  data.bottomLabels = {[](double v) { return "D" + std::to_string(static_cast<int>(v) + 1); }, 1, 22};
  return data;
}

// Holds a chart in a window and records each range its builder is asked for, which lets the tests
// check zoom and pan as plain numbers. The builder keeps a pointer to the scene, so the scene must
// stay where it was built.
struct ChartScene {
  // Comes before the chart because members are built in order and destroyed in reverse: the
  // builder writes here and needs it alive.
  std::vector<std::pair<double, double>> built;
  // Times the drawing's moves from one range to the next.
  std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
  TestWindow window{640, 360};
  Gtk::Box page{Gtk::ORIENTATION_VERTICAL};
  ZoomableLineChart chart;

  // Takes the number of data points and how many of them the first view should span.
  ChartScene(int points, int initial)
      : chart(points, [this](double minX, double maxX) {
          built.emplace_back(minX, maxX);
          return salesChart(minX, maxX);
        }, initial, ChartInsets{4, 28, 4, 28}, clock) {
    installAppTheme(ThemeBrightness::light);
    page.set_border_width(16);
    page.pack_start(chart, Gtk::PACK_EXPAND_WIDGET);
    window.show(page);
  }

  Gtk::Widget& named(const std::string& name) { return *findByName(window.window(), name); }
  bool sensitive(const std::string& name) { return named(name).get_sensitive(); }
  // The newest request is the current view. It needs at least one earlier build, as back() on an
  // empty vector is undefined.
  std::pair<double, double> lastRange() const { return built.back(); }
};

void expectRange(std::pair<double, double> range, double minX, double maxX) {
  EXPECT_NEAR(range.first, minX, 0.01);
  EXPECT_NEAR(range.second, maxX, 0.01);
}

TEST(ZoomableLineChart, WheelAndDragChangeTheRangeTheBuilderIsAskedFor) {
  ChartScene scene(31, 7);
  // Seven points span 6 of the 30 units, so the zoom is 30 / 6 = 5. The view starts at the right
  // end, with pan 1: minX = 1 × (30 − 6) = 24.
  expectRange(scene.lastRange(), 24, 30);
  EXPECT_DOUBLE_EQ(scene.chart.chartView().data().minX, 24);
  EXPECT_TRUE(isShown(scene.named("chart-pan-bar")));
  EXPECT_TRUE(isShown(scene.named("chart-zoom-badge")));

  // The wheel multiplies the zoom by 1.1. The pan is then limited to 1 − 1/5.5 = 0.818 and the
  // width is 30/5.5 = 5.455, so minX = 0.818 × 24.545 = 20.083.
  widgettest::scrollWheel(scene.named("chart-area"), true);  // zoom 5.5, moved back inside the extent
  expectRange(scene.lastRange(), 20.083, 25.537);
  widgettest::scrollWheel(scene.named("chart-area"), false);  // × 0.9: 4.95, the pan kept
  EXPECT_NEAR(scene.chart.zoomState().zoom(), 4.95, 1e-9);

  widgettest::scrollWheel(scene.named("chart-area"), true);
  widgettest::doubleClick(scene.named("chart-area"));  // back to the initial view
  expectRange(scene.lastRange(), 24, 30);

  widgettest::dragFrom(scene.named("chart-area"), 300, 100, 50);  // to the right: earlier points
  // The 50 pixels took the pan from 1 to 0.5, and 0.5 × 24 = 12.
  expectRange(scene.lastRange(), 12, 18);
  // Far more than the way back, so the view has to stop at the right end.
  widgettest::dragFrom(scene.named("chart-area"), 300, 100, -500);
  expectRange(scene.lastRange(), 24, 30);
}

TEST(ZoomableLineChart, ThePanBarThumbFollowsThePointer) {
  ChartScene scene(31, 7);
  Gtk::Widget& bar = scene.named("chart-pan-bar");
  const double track = bar.get_allocated_width();
  // On a track this wide, a pointer rounded to a whole pixel changes the pan very little, which
  // the tolerance below relies on.
  ASSERT_GT(track, 500);
  EXPECT_EQ(bar.get_allocated_height(), 10);
  const PanThumb thumb = panThumb(track, 5, 1);
  // Grabs the thumb 10 pixels inside its left edge and pulls it over half of the free track, the
  // part the thumb does not cover. From pan 1 that leads to 0.5.
  widgettest::dragFrom(bar, thumb.left + 10, 5, -(track - thumb.width) / 2);
  EXPECT_NEAR(scene.chart.zoomState().panOffset(), 0.5, 0.002);  // within a pixel of the track
  expectRange(scene.lastRange(), 12, 18);
}

TEST(ZoomableLineChart, ButtonsStopAtTheLimitsAndThePanBarGoesAtZoomOne) {
  ChartScene scene(31, 7);
  for (const char* name : {"chart-zoom-out", "chart-zoom-in", "chart-zoom-fit"}) EXPECT_TRUE(scene.sensitive(name));

  clickCentre(scene.named("chart-zoom-in"));
  // A click multiplies the zoom by 1.3, so 5 becomes 6.5. The pan is limited to 1 − 1/6.5, as with
  // the wheel, which gives about 21.48 to 26.10.
  expectRange(scene.lastRange(), (1 - 1 / 6.5) * (30 - 30 / 6.5), (1 - 1 / 6.5) * (30 - 30 / 6.5) + 30 / 6.5);
  // Five more clicks get there: 8.45, 10.99, 14.28, 18.56, then 24.13 cut to 20. The count of 10
  // ends the loop even if the button stays sensitive.
  for (int i = 0; i < 10 && scene.sensitive("chart-zoom-in"); ++i) clickCentre(scene.named("chart-zoom-in"));
  EXPECT_DOUBLE_EQ(scene.chart.zoomState().zoom(), 20);
  EXPECT_FALSE(scene.sensitive("chart-zoom-in"));

  clickCentre(scene.named("chart-zoom-fit"));
  expectRange(scene.lastRange(), 24, 30);
  for (int i = 0; i < 20 && scene.sensitive("chart-zoom-out"); ++i) clickCentre(scene.named("chart-zoom-out"));
  EXPECT_DOUBLE_EQ(scene.chart.zoomState().zoom(), 1);
  // At zoom 1 the view is as wide as the extent, so there is nothing to pan over and minX is 0
  // whatever the pan was.
  expectRange(scene.lastRange(), 0, 30);
  EXPECT_FALSE(scene.sensitive("chart-zoom-out"));
  EXPECT_FALSE(scene.sensitive("chart-zoom-fit"));
  EXPECT_TRUE(scene.sensitive("chart-zoom-in"));
  widgettest::waitForLayout(scene.window.window());
  EXPECT_FALSE(isShown(scene.named("chart-pan-bar")));
  EXPECT_FALSE(isShown(scene.named("chart-zoom-badge")));

  clickCentre(scene.named("chart-zoom-in"));
  widgettest::waitForLayout(scene.window.window());
  EXPECT_TRUE(isShown(scene.named("chart-pan-bar")));
  // The badge is a button too: it leads from zoom 1.3 back to the initial view, not to the whole
  // extent.
  clickCentre(scene.named("chart-zoom-badge"));
  expectRange(scene.lastRange(), 24, 30);
}

TEST(ZoomableLineChart, TwoPointsStartUnzoomedAndNewDataKeepsTheView) {
  ChartScene scene(2, 7);
  // Seven points are wanted but two exist, so the zoom stays at 1 instead of falling to 1/6.
  expectRange(scene.lastRange(), 0, 1);
  EXPECT_FALSE(isShown(scene.named("chart-pan-bar")));
  EXPECT_FALSE(isShown(scene.named("chart-zoom-badge")));
  EXPECT_FALSE(scene.sensitive("chart-zoom-out"));
  EXPECT_FALSE(scene.sensitive("chart-zoom-fit"));
  clickCentre(scene.named("chart-zoom-in"));
  EXPECT_DOUBLE_EQ(scene.chart.zoomState().zoom(), 1.3);
  // The pan is 0 here, unlike the longer chart that starts at its right end, so zooming in keeps
  // the left edge at 0.
  expectRange(scene.lastRange(), 0, 1 / 1.3);

  // The new builder replaces the first one and must record its ranges as well; otherwise
  // lastRange() would still answer with an old one.
  scene.chart.setData(31, [&scene](double minX, double maxX) {
    scene.built.emplace_back(minX, maxX);
    return salesChart(minX, maxX);
  });
  // Zoom 1.3 and pan 0 outlive the change of data: the extent grows from 1 to 30 and the view
  // becomes 0 to 23.08.
  expectRange(scene.lastRange(), 0, 30 / 1.3);
}

TEST(ZoomableLineChart, Screenshot) {
  ChartScene scene(31, 7);
  clickCentre(scene.named("chart-zoom-out"));
  const std::pair<double, double> zoomedOut = scene.lastRange();
  widgettest::dragFrom(scene.named("chart-area"), 300, 100, 20);
  scene.clock->advance(std::chrono::seconds(1));  // the drawing has reached the dragged range
  widgettest::waitForLayout(scene.window.window());
  widgettest::saveScreenshot(scene.window.window(), "line_chart.png");
  EXPECT_LT(scene.lastRange().first, zoomedOut.first) << "the drag moved the view back in time";
  EXPECT_NEAR(scene.lastRange().second - scene.lastRange().first, zoomedOut.second - zoomedOut.first, 0.01)
      << "a drag keeps the zoom";
  EXPECT_TRUE(isShown(scene.named("chart-pan-bar"))) << "a view narrower than the data has its pan bar";
}

}  // namespace
}  // namespace tarvex

namespace tarvex {
namespace {

// Fixes x at 0 and 1 and varies only the heights and the upper bound, so two of these charts have
// the same shape and one can move into the other.
LineChartData twoPointChart(double first, double second, double maxY) {
  LineChartData data;
  data.maxX = 1;
  data.maxY = maxY;
  ChartLine line;
  line.points = {{0, first}, {1, second}};
  data.lines.push_back(std::move(line));
  return data;
}

// Needs no window: the manual clock drives the change, data() gives the target and shown() the
// state being drawn.
TEST(LineChartChange, PointsMoveToTheNewChartOver150MsLinearlyAndAnotherShapeJumps) {
  auto clock = std::make_shared<testing::ManualClock>();
  LineChartView view(clock);
  view.setData(twoPointChart(100, 200, 400));
  EXPECT_FALSE(view.changing()) << "the first chart is drawn at once";

  view.setData(twoPointChart(300, 0, 800));
  EXPECT_EQ(view.data().lines[0].points[0].y, 300) << "the chart given";
  EXPECT_EQ(view.shown().lines[0].points[0].y, 100) << "drawn from where it was";
  // Half of the 150 ms. The checks ask only for values strictly between start and target, not for
  // the exact middle.
  clock->advance(std::chrono::milliseconds(75));
  // Orders its bounds itself, because the second point falls from 200 to 0 while the first one
  // rises.
  const auto between = [](double value, double a, double b) { return value > std::min(a, b) && value < std::max(a, b); };
  EXPECT_TRUE(between(view.shown().lines[0].points[0].y, 100, 300)) << view.shown().lines[0].points[0].y;
  EXPECT_TRUE(between(view.shown().lines[0].points[1].y, 200, 0)) << view.shown().lines[0].points[1].y;
  EXPECT_TRUE(between(view.shown().maxY, 400, 800));
  // Linear: both points and the bound are the same part of the way there.
  EXPECT_NEAR((view.shown().lines[0].points[0].y - 100) / 200, (200 - view.shown().lines[0].points[1].y) / 200, 1e-9);
  clock->advance(std::chrono::milliseconds(100));  // past the frame after 150 ms
  EXPECT_FALSE(view.changing());
  EXPECT_EQ(view.shown().lines[0].points[0].y, 300);
  EXPECT_EQ(view.shown().maxY, 800);

  // Three points have no one-to-one partners among the two drawn, so this chart replaces the old
  // one at once.
  LineChartData three = twoPointChart(1, 2, 10);
  three.lines[0].points.push_back({2, 3});
  view.setData(three);
  EXPECT_FALSE(view.changing()) << "another number of points";
  EXPECT_EQ(view.shown().lines[0].points.size(), 3u);
}

}  // namespace
}  // namespace tarvex
