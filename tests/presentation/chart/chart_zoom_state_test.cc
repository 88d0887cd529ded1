// SPDX-License-Identifier: MIT
#include "presentation/chart/chart_zoom_state.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// Pins down how a chart's visible window follows zoom and pan, and how the pan bar mirrors both.
// The state holds a zoom from 1 to 20 and a pan from 0 to 1. The window is the axis extent divided
// by the zoom, and the pan is the share of the hidden rest that lies to its left. Buttons, wheel,
// pinch and drag change these two numbers, and minX and endX follow from them.
TEST(ChartZoomState, StartsAtAboutTheInitialPointsAtTheEndOfTheAxis) {
  struct Case {
    int points, initial;
    double zoom, pan, minX, endX;
  };
  // The extent is points − 1 and the first zoom is that extent over initial − 1, both taken as at
  // least 1 and the zoom held to 1…20. For 11 points with 3 shown, 10 ÷ 2 = 5, so the window is 2
  // wide and at pan 1 runs from 8 to 10.
  const Case cases[] = {
      {31, 7, 5, 1, 24, 30},             // 30 ÷ 6
      {1000, 7, 20, 1, 949.05, 999},     // 999 ÷ 6 capped at 20: about 50 points
      {1, 7, 1, 0, 0, 1},                // one point: the axis is still 0…1
      {2, 7, 1, 0, 0, 1},
      {0, 7, 1, 0, 0, 1},
      {31, 31, 1, 0, 0, 30},             // everything visible: at the start
      {31, 40, 1, 0, 0, 30},             // more than there are
      {31, 1, 20, 1, 28.5, 30},          // a single point shown: 30 ÷ 1 capped
      {11, 3, 5, 1, 8, 10},
  };
  for (const Case& c : cases) {
    const ChartZoomState state(c.points, c.initial);
    SCOPED_TRACE(::testing::Message() << c.points << " points, " << c.initial << " shown");
    EXPECT_DOUBLE_EQ(state.zoom(), c.zoom);
    EXPECT_DOUBLE_EQ(state.panOffset(), c.pan);
    EXPECT_NEAR(state.minX(), c.minX, 1e-9);
    EXPECT_NEAR(state.endX(), c.endX, 1e-9);
    EXPECT_EQ(state.isZoomed(), c.zoom > 1);
    EXPECT_EQ(state.canZoomOut(), c.zoom > 1);
    EXPECT_EQ(state.canZoomIn(), c.zoom < 20);
  }
}

TEST(ChartZoomState, ZoomingInKeepsTheViewInsideTheExtentButAPinchDoesNot) {
  ChartZoomState atEnd(31, 7);
  // One step multiplies the zoom by 1.3 and lowers the pan to at most 1 − 1 ÷ zoom. The window
  // becomes 30 ÷ 6.5 ≈ 4.62 wide and starts at 0.846 × 25.38 ≈ 21.48, so it no longer touches the
  // end of the axis.
  atEnd.zoomIn();
  EXPECT_DOUBLE_EQ(atEnd.zoom(), 6.5);
  EXPECT_NEAR(atEnd.panOffset(), 1 - 1 / 6.5, 1e-12);  // ≈ 0.846
  EXPECT_NEAR(atEnd.minX(), 21.48, 0.01);
  EXPECT_NEAR(atEnd.endX(), 26.09, 0.01);

  ChartZoomState wheeled(31, 7);
  wheeled.wheel(-1);  // up
  EXPECT_DOUBLE_EQ(wheeled.zoom(), 5.5);
  EXPECT_NEAR(wheeled.panOffset(), 1 - 1 / 5.5, 1e-12);

  ChartZoomState atStart(31, 7);
  atStart.setPan(0);
  atStart.zoomIn();
  EXPECT_DOUBLE_EQ(atStart.panOffset(), 0);
  EXPECT_DOUBLE_EQ(atStart.minX(), 0);

  ChartZoomState pinched(31, 7);
  // The same factor by pinch leaves the pan at 1, so the last point stays at the right edge.
  pinched.scaleUpdate(1.3, 0);
  EXPECT_DOUBLE_EQ(pinched.zoom(), 6.5);
  EXPECT_DOUBLE_EQ(pinched.panOffset(), 1);
  EXPECT_NEAR(pinched.endX(), 30, 1e-9);

  // Zooming out never moves the pan.
  ChartZoomState out(31, 7);
  out.setPan(0.4);
  out.zoomOut();
  EXPECT_DOUBLE_EQ(out.panOffset(), 0.4);
  EXPECT_NEAR(out.zoom(), 5 / 1.3, 1e-12);
}

TEST(ChartZoomState, NoInputLeavesOneToTwenty) {
  ChartZoomState state(31, 7);
  // 5 × 1.3⁶ ≈ 24.1, so the sixth step already meets the cap.
  for (int i = 0; i < 20; ++i) state.zoomIn();
  EXPECT_DOUBLE_EQ(state.zoom(), 20);
  EXPECT_FALSE(state.canZoomIn());
  state.wheel(-3);
  state.scaleUpdate(4, 0);
  EXPECT_DOUBLE_EQ(state.zoom(), 20);
  // The second step's limit, 1 − 1 ÷ 8.45 ≈ 0.882, is above the pan of 0.846, and the limit rises
  // with the zoom.
  EXPECT_NEAR(state.panOffset(), 1 - 1 / 6.5, 1e-12);  // moved back by the first step only

  for (int i = 0; i < 30; ++i) state.wheel(2);  // down
  EXPECT_DOUBLE_EQ(state.zoom(), 1);
  EXPECT_FALSE(state.canZoomOut());
  state.zoomOut();
  state.scaleUpdate(0.2, 0);
  EXPECT_DOUBLE_EQ(state.zoom(), 1);
  // At zoom 1 nothing is hidden, so the window is the whole axis whatever the pan.
  EXPECT_DOUBLE_EQ(state.minX(), 0);
  EXPECT_DOUBLE_EQ(state.endX(), 30);
}

TEST(ChartZoomState, DraggingMovesTheViewAHundredPixelsPerExtent) {
  struct Case {
    double startPan, dx, pan;
  };
  // The new pan is the old one minus dx ÷ 100, clamped to 0…1: 0.5 + 0.25 = 0.75, while 0.9 + 3
  // stops at 1.
  const Case cases[] = {
      {1, 50, 0.5},     // to the right: earlier points
      {0.5, -25, 0.75},
      {0.2, 40, 0},     // clamped at the start
      {0.9, -300, 1},   // and at the end
  };
  for (const Case& c : cases) {
    ChartZoomState state(31, 7);
    state.setPan(c.startPan);
    state.scaleUpdate(1, c.dx);
    EXPECT_DOUBLE_EQ(state.panOffset(), c.pan) << c.startPan << " " << c.dx;
    EXPECT_DOUBLE_EQ(state.zoom(), 5);
  }
  ChartZoomState state(31, 7);
  state.setPan(0.5);
  EXPECT_DOUBLE_EQ(state.minX(), 12);
  EXPECT_DOUBLE_EQ(state.endX(), 18);
  state.setPan(7);
  EXPECT_DOUBLE_EQ(state.panOffset(), 1);
}

TEST(ChartZoomState, ResetReturnsToTheInitialViewAndNewDataKeepsZoomAndPan) {
  ChartZoomState state(31, 7);
  state.zoomIn();
  state.zoomIn();
  state.setPan(0.1);
  state.reset();
  EXPECT_DOUBLE_EQ(state.zoom(), 5);
  EXPECT_DOUBLE_EQ(state.panOffset(), 1);
  EXPECT_TRUE(state.canZoomOut());  // the initial view is zoomed: fit stays available

  state.setPan(0.5);
  // The extent grows to 60, so the window is 12 wide and half of the hidden 48 lies before it. A
  // fresh state of 61 points would start at zoom 10 instead.
  state.setPointCount(61);
  EXPECT_DOUBLE_EQ(state.zoom(), 5);
  EXPECT_DOUBLE_EQ(state.panOffset(), 0.5);
  EXPECT_DOUBLE_EQ(state.minX(), 24);
  EXPECT_DOUBLE_EQ(state.endX(), 36);
}

TEST(ChartPanBar, ThumbFollowsZoomAndPanAndThePointer) {
  struct Case {
    double track, zoom, pan;
    PanThumb thumb;
  };
  // The thumb is track ÷ zoom wide, at least 20 but never wider than the track, and starts at pan
  // × (track − width): (300 − 20) × 0.5 = 140.
  const Case cases[] = {
      {300, 5, 1, {240, 60}},
      {300, 5, 0, {0, 60}},
      {300, 20, 0.5, {140, 20}},  // 15 wide is widened to 20
      {300, 1, 0, {0, 300}},
      {10, 2, 1, {0, 10}},        // a track narrower than the least thumb
  };
  for (const Case& c : cases) EXPECT_EQ(panThumb(c.track, c.zoom, c.pan), c.thumb) << c.track << " " << c.zoom;

  // A drag is measured against the free track, 300 − 60 = 240, so 60 pixels add 0.25. At zoom 1
  // the free track is 0 and cannot be divided by, so the pan comes back unchanged.
  EXPECT_DOUBLE_EQ(panAfterThumbDrag(300, 5, 0.5, 60), 0.75);
  EXPECT_DOUBLE_EQ(panAfterThumbDrag(300, 5, 0.5, -240), 0);
  EXPECT_DOUBLE_EQ(panAfterThumbDrag(300, 1, 0.3, 50), 0.3);  // nothing to move
}

}  // namespace
}  // namespace tarvex
