// SPDX-License-Identifier: MIT
#pragma once
// The zoom and pan of a line chart along its horizontal axis. The chart's
// points are numbered 0, 1, 2, …; the state says which range of point numbers
// is visible, and every input of the chart's frame (wheel, pinch, drag, the
// pan bar, the zoom buttons) is one operation here.

namespace tarvex {

class ChartZoomState {
 public:
  static constexpr double kMinZoom = 1.0;
  static constexpr double kMaxZoom = 20.0;
  /// The factor of the zoom-in and zoom-out buttons.
  static constexpr double kButtonStep = 1.3;

  /// Starts at the initial view (see reset).
  ChartZoomState(int pointCount, int initialVisiblePoints);

  /// pointCount − 1 over initialVisiblePoints − 1 (each at least 1, the second
  /// at most the first), within 1…20.
  static double initialZoom(int pointCount, int initialVisiblePoints);

  /// New data: zoom and pan stay, the derived values follow the new count.
  void setPointCount(int pointCount) { pointCount_ = pointCount; }
  int pointCount() const { return pointCount_; }

  double zoom() const { return zoom_; }
  double panOffset() const { return panOffset_; }

  /// pointCount − 1, at least 1.
  double maxX() const;
  double visibleRange() const { return maxX() / zoom_; }
  /// The visible range's first and last horizontal values.
  double minX() const;
  double endX() const;

  /// The zoom within 1…20; zooming in keeps the view inside the extent
  /// (the pan at most 1 − 1 ÷ new zoom), so a view at the end moves back.
  void setZoom(double zoom);
  void setPan(double pan);
  /// Back to the initial view: its zoom, at the end of the axis when zoomed.
  void reset();
  /// A scroll of the mouse wheel: down (positive) zooms out by 0.9, anything
  /// else (up, purely sideways) zooms in by 1.1.
  void wheel(double deltaY);
  /// One step of a pinch or drag: the zoom times `scale` and the pan moved
  /// back by the focal point's horizontal movement ÷ 100 (a drag of 100 pixels
  /// crosses the whole extent), both clamped; no pan limit as for setZoom.
  void scaleUpdate(double scale, double focalDeltaX);
  void zoomIn() { setZoom(zoom_ * kButtonStep); }
  void zoomOut() { setZoom(zoom_ / kButtonStep); }

  bool isZoomed() const { return zoom_ > kMinZoom; }
  bool canZoomIn() const { return zoom_ < kMaxZoom; }
  bool canZoomOut() const { return isZoomed(); }

 private:
  int pointCount_;
  int initialVisiblePoints_;
  double zoom_ = 1.0;
  double panOffset_ = 0.0;
};

/// The pan bar's thumb within its track, in pixels.
struct PanThumb {
  double left = 0;
  double width = 0;
  bool operator==(const PanThumb&) const = default;
};

/// Width = track ÷ zoom within 20…track; left = pan × (track − width).
PanThumb panThumb(double trackWidth, double zoom, double panOffset);
/// The pan after dragging the thumb `deltaX` pixels, so the thumb follows the
/// pointer; the pan unchanged when the thumb fills the track.
double panAfterThumbDrag(double trackWidth, double zoom, double panOffset, double deltaX);

}  // namespace tarvex
