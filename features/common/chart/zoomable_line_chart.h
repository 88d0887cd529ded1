// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <memory>

#include "core/async/clock.h"
#include "presentation/chart/chart_zoom_state.h"
#include "presentation/chart/line_chart_data.h"

namespace Gtk {
class Button;
class DrawingArea;
class EventBox;
class GestureDrag;
class GestureMultiPress;
class GestureZoom;
}  // namespace Gtk

namespace tarvex {

class LineChartView;

/// The space around the chart inside its area.
struct ChartInsets {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

/// @brief A line chart that zooms into and pans along its horizontal axis.
///
/// The screen's points are numbered 0, 1, 2, …; the chart asks the screen's
/// builder for the data of the visible range (its first and last horizontal
/// values) at every change and draws it clipped to that range. The wheel
/// zooms (down out, up in), a drag or a pinch on the chart zooms and pans, a
/// double click goes back to the initial view; while zoomed, a badge does
/// the same and a pan bar shows and moves the visible range. Below, three
/// buttons zoom out, zoom in and fit.
///
/// Widget names: "chart-area" (the input area), "line-chart" (the drawing),
/// "chart-zoom-badge", "chart-pan-bar", "chart-zoom-out", "chart-zoom-in",
/// "chart-zoom-fit".
class ZoomableLineChart : public Gtk::Box {
 public:
  using ChartBuilder = std::function<LineChartData(double minX, double maxX)>;

  /// `clock` times the drawing's change from one range to the next.
  ZoomableLineChart(int pointCount, ChartBuilder chartBuilder, int initialVisiblePoints, ChartInsets insets = {},
                    std::shared_ptr<Clock> clock = systemClock());
  ~ZoomableLineChart() override;

  /// New data from the screen: the zoom and pan stay, the range follows the count.
  void setData(int pointCount, ChartBuilder chartBuilder);

  const ChartZoomState& zoomState() const { return state_; }
  LineChartView& chartView() { return *view_; }

 private:
  void rebuild();
  bool onScroll(GdkEventScroll* event);
  void onChartDragBegin(double x, double y);
  void onChartDragUpdate(double dx, double dy);
  void onPinchChanged(double scale);
  void onPinchBegin();
  void onChartPressed(int presses, double x, double y);
  void onBarDragBegin(double x, double y);
  void onBarDragUpdate(double dx, double dy);
  bool drawPanBar(const Cairo::RefPtr<Cairo::Context>& cr);

  ChartBuilder builder_;
  ChartZoomState state_;
  Gtk::EventBox* area_ = nullptr;
  LineChartView* view_ = nullptr;
  Gtk::Button* badge_ = nullptr;
  Gtk::DrawingArea* panBar_ = nullptr;
  Gtk::Button* zoomOut_ = nullptr;
  Gtk::Button* zoomIn_ = nullptr;
  Gtk::Button* fit_ = nullptr;
  Glib::RefPtr<Gtk::GestureDrag> chartDrag_;
  Glib::RefPtr<Gtk::GestureZoom> pinch_;
  Glib::RefPtr<Gtk::GestureMultiPress> presses_;
  Glib::RefPtr<Gtk::GestureDrag> barDrag_;
  double lastDragX_ = 0;
  double lastPinchScale_ = 1;
  double lastBarX_ = 0;
};

}  // namespace tarvex
