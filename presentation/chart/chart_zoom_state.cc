// SPDX-License-Identifier: MIT
#include "presentation/chart/chart_zoom_state.h"

#include <algorithm>

namespace tarvex {
namespace {

// Keeps a zoom factor and a pan fraction and derives the visible range of point numbers from them
// on demand. The pan runs from 0 to 1 over the part of the axis that does not fit in view, so the
// same pan means other points at another zoom. Wheel and buttons go through setZoom, while a pinch
// or drag sets both fields itself.
constexpr double kChartWheelOut = 0.9;
constexpr double kChartWheelIn = 1.1;
constexpr double kChartDragPixelsPerExtent = 100.0;
constexpr double kPanThumbMinWidth = 20.0;

double clampZoom(double zoom) { return std::clamp(zoom, ChartZoomState::kMinZoom, ChartZoomState::kMaxZoom); }

}  // namespace

ChartZoomState::ChartZoomState(int pointCount, int initialVisiblePoints)
    : pointCount_(pointCount), initialVisiblePoints_(initialVisiblePoints) {
  reset();
}

double ChartZoomState::initialZoom(int pointCount, int initialVisiblePoints) {
  const double all = std::max(pointCount - 1, 1);
  // With 31 points and 7 wanted, 30 / 6 gives a zoom of 5. The cap at all keeps the quotient from
  // falling below 1 when fewer points exist than are wanted.
  const double shown = std::clamp<double>(initialVisiblePoints - 1, 1.0, all);
  return clampZoom(all / shown);
}

double ChartZoomState::maxX() const { return std::max(pointCount_ - 1, 1); }

double ChartZoomState::minX() const {
  const double scrollable = std::max(0.0, maxX() - visibleRange());
  return std::clamp(panOffset_ * scrollable, 0.0, scrollable);
}

double ChartZoomState::endX() const { return std::clamp(minX() + visibleRange(), visibleRange(), maxX()); }

void ChartZoomState::setZoom(double zoom) {
  const double next = clampZoom(zoom);
  // With 11 points, going from zoom 2 at pan 1 to zoom 4 cuts the pan to 0.75, so the view 5 to 10
  // becomes 5.625 to 8.125.
  if (next > zoom_) panOffset_ = std::clamp(panOffset_, 0.0, 1.0 - 1.0 / next);
  zoom_ = next;
  panOffset_ = std::clamp(panOffset_, 0.0, 1.0);
}

void ChartZoomState::setPan(double pan) { panOffset_ = std::clamp(pan, 0.0, 1.0); }

void ChartZoomState::reset() {
  zoom_ = initialZoom(pointCount_, initialVisiblePoints_);
  panOffset_ = zoom_ > kMinZoom ? 1.0 : 0.0;
}

void ChartZoomState::wheel(double deltaY) { setZoom(zoom_ * (deltaY > 0 ? kChartWheelOut : kChartWheelIn)); }

void ChartZoomState::scaleUpdate(double scale, double focalDeltaX) {
  zoom_ = clampZoom(zoom_ * scale);
  panOffset_ = std::clamp(panOffset_ - focalDeltaX / kChartDragPixelsPerExtent, 0.0, 1.0);
}

PanThumb panThumb(double trackWidth, double zoom, double panOffset) {
  const double track = std::max(trackWidth, 0.0);
  const double width = std::min(std::max(track / zoom, kPanThumbMinWidth), track);
  return {panOffset * (track - width), width};
}

double panAfterThumbDrag(double trackWidth, double zoom, double panOffset, double deltaX) {
  const PanThumb thumb = panThumb(trackWidth, zoom, panOffset);
  const double travel = trackWidth - thumb.width;
  // Guards the division below: at zoom 1 the thumb fills the track and the travel is 0.
  if (travel <= 0) return panOffset;
  return std::clamp(panOffset + deltaX / travel, 0.0, 1.0);
}

}  // namespace tarvex
