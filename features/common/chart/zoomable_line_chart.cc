// SPDX-License-Identifier: MIT
#include "features/common/chart/zoomable_line_chart.h"

#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/gesturedrag.h>
#include <gtkmm/gesturemultipress.h>
#include <gtkmm/gesturezoom.h>
#include <gtkmm/overlay.h>

#include <cmath>

#include "features/common/chart/line_chart_view.h"
#include "features/common/drawing/rounded_rectangle.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/theme/theme_tokens.h"

namespace tarvex {
namespace {

// Surrounds a line chart with ways to zoom and pan: wheel, drag, pinch, double press, a bar
// beneath the plot and buttons. state_ holds the zoom and pan; the input handlers change it and
// then call rebuild, which asks builder_ for a chart of the visible range and brings the badge,
// bar and buttons into line. Drags and pinches arrive as totals since their start, so the last
// total of each is kept to turn them into steps.
const ComponentCss zoomableChartCss("zoomable-line-chart", R"(
button.tarvex-chart-zoom-button {
  min-width: 0; min-height: 0; padding: 2px; border: none; border-radius: 3px; box-shadow: none;
  background-image: none; background-color: alpha(@surface_container_highest, 0.6); color: @on_surface_variant;
}
button.tarvex-chart-zoom-button:disabled { color: @surface_dim; }
button.tarvex-chart-zoom-button:disabled label { color: @surface_dim; }
button.tarvex-chart-badge {
  min-width: 0; min-height: 0; padding: 2px; border: none; border-radius: 4px; box-shadow: none;
  background-image: none; background-color: alpha(@surface, 0.8); color: @on_surface_variant;
}
)");

constexpr int kPanBarHeight = 10;
constexpr int kPanBarGap = 4;
constexpr int kZoomRowHeight = 20;
constexpr double kPanBarRadius = 5;

// Uses up the current path, as cairo's fill does, so each shape needs its own path first.
void paint(const Cairo::RefPtr<Cairo::Context>& cr, Argb colour) {
  cr->set_source_rgba(redOf(colour) / 255.0, greenOf(colour) / 255.0, blueOf(colour) / 255.0,
                      alphaOf(colour) / 255.0);
  cr->fill();
}

Gtk::Button* iconButton(const char* name, int icon, const char* cssClass) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(name);
  button->set_relief(Gtk::RELIEF_NONE);
  // A click leaves the keyboard focus where it was.
  button->set_focus_on_click(false);
  button->get_style_context()->add_class(cssClass);
  button->add(*Gtk::make_managed<IconGlyph>(icon, 12));
  button->set_valign(Gtk::ALIGN_CENTER);
  return button;
}

}  // namespace

ZoomableLineChart::ZoomableLineChart(int pointCount, ChartBuilder chartBuilder, int initialVisiblePoints,
                                     ChartInsets insets, std::shared_ptr<Clock> clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), builder_(std::move(chartBuilder)), state_(pointCount, initialVisiblePoints) {
  set_name("zoomable-line-chart");

  auto* stack = Gtk::make_managed<Gtk::Overlay>();
  area_ = Gtk::make_managed<Gtk::EventBox>();
  area_->set_name("chart-area");
  area_->set_visible_window(false);
  area_->add_events(Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK | Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK |
                    Gdk::POINTER_MOTION_MASK | Gdk::TOUCH_MASK);
  view_ = Gtk::make_managed<LineChartView>(std::move(clock));
  view_->set_margin_start(insets.left);
  view_->set_margin_top(insets.top);
  view_->set_margin_end(insets.right);
  view_->set_margin_bottom(insets.bottom);
  area_->add(*view_);
  // The plot's own window lies over the area's input window: it takes the
  // presses, drags and wheel steps too, which go on to the area's handlers.
  view_->add_events(Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK | Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK |
                    Gdk::BUTTON_MOTION_MASK | Gdk::TOUCH_MASK);
  // Connected ahead of the default handler (false), and onScroll returns true, so the event ends
  // here and a scrolling page around the chart stays still.
  area_->signal_scroll_event().connect(sigc::mem_fun(*this, &ZoomableLineChart::onScroll), false);
  stack->add(*area_);

  badge_ = iconButton("chart-zoom-badge", IconCodes::zoomOutMap, "tarvex-chart-badge");
  badge_->set_halign(Gtk::ALIGN_END);
  badge_->set_valign(Gtk::ALIGN_START);
  badge_->signal_clicked().connect([this] {
    state_.reset();
    rebuild();
  });
  stack->add_overlay(*badge_);
  pack_start(*stack, Gtk::PACK_EXPAND_WIDGET);

  // In GTK 3 a widget doesn't keep its gestures alive, so the members have to hold them for as
  // long as they should work.
  chartDrag_ = Gtk::GestureDrag::create(*area_);
  chartDrag_->signal_drag_begin().connect(sigc::mem_fun(*this, &ZoomableLineChart::onChartDragBegin));
  chartDrag_->signal_drag_update().connect(sigc::mem_fun(*this, &ZoomableLineChart::onChartDragUpdate));
  pinch_ = Gtk::GestureZoom::create(*area_);
  pinch_->signal_begin().connect([this](GdkEventSequence*) { onPinchBegin(); });
  pinch_->signal_scale_changed().connect(sigc::mem_fun(*this, &ZoomableLineChart::onPinchChanged));
  presses_ = Gtk::GestureMultiPress::create(*area_);
  presses_->signal_pressed().connect(sigc::mem_fun(*this, &ZoomableLineChart::onChartPressed));

  panBar_ = Gtk::make_managed<Gtk::DrawingArea>();
  panBar_->set_name("chart-pan-bar");
  panBar_->set_size_request(-1, kPanBarHeight);
  panBar_->set_margin_top(kPanBarGap);
  panBar_->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK);
  panBar_->signal_draw().connect(sigc::mem_fun(*this, &ZoomableLineChart::drawPanBar));
  // Keeps show_all from revealing the bar, whose visibility is set by rebuild.
  panBar_->set_no_show_all(true);
  barDrag_ = Gtk::GestureDrag::create(*panBar_);
  barDrag_->signal_drag_begin().connect(sigc::mem_fun(*this, &ZoomableLineChart::onBarDragBegin));
  barDrag_->signal_drag_update().connect(sigc::mem_fun(*this, &ZoomableLineChart::onBarDragUpdate));
  pack_start(*panBar_, Gtk::PACK_SHRINK);

  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 2);
  buttons->set_halign(Gtk::ALIGN_END);
  buttons->set_size_request(-1, kZoomRowHeight);
  zoomOut_ = iconButton("chart-zoom-out", IconCodes::minus, "tarvex-chart-zoom-button");
  zoomIn_ = iconButton("chart-zoom-in", IconCodes::plus, "tarvex-chart-zoom-button");
  fit_ = iconButton("chart-zoom-fit", IconCodes::fullscreen, "tarvex-chart-zoom-button");
  zoomOut_->signal_clicked().connect([this] {
    state_.zoomOut();
    rebuild();
  });
  zoomIn_->signal_clicked().connect([this] {
    state_.zoomIn();
    rebuild();
  });
  fit_->signal_clicked().connect([this] {
    state_.reset();
    rebuild();
  });
  buttons->pack_start(*zoomOut_, Gtk::PACK_SHRINK);
  buttons->pack_start(*zoomIn_, Gtk::PACK_SHRINK);
  buttons->pack_start(*fit_, Gtk::PACK_SHRINK);
  pack_start(*buttons, Gtk::PACK_SHRINK);

  show_all();
  // Must come after show_all, which would otherwise pass over the badge along with the icon inside
  // it, leaving an empty button once the badge appears. From here on a parent's show_all leaves
  // the badge as rebuild set it.
  badge_->set_no_show_all(true);
  // Comes last because it touches the view, badge, bar and all three buttons, which must exist by
  // now.
  rebuild();
}

ZoomableLineChart::~ZoomableLineChart() = default;

void ZoomableLineChart::setData(int pointCount, ChartBuilder chartBuilder) {
  builder_ = std::move(chartBuilder);
  // The count has to be in state_ before rebuild reads the visible range from it for the new
  // builder.
  state_.setPointCount(pointCount);
  rebuild();
}

void ZoomableLineChart::rebuild() {
  // Without a builder the view keeps its chart while the controls below are still updated. The
  // view itself decides whether to glide to the new range or to draw it at once.
  if (builder_) view_->setData(builder_(state_.minX(), state_.endX()));
  const bool zoomed = state_.isZoomed();
  badge_->set_visible(zoomed);
  panBar_->set_visible(zoomed);
  // set_visible changes nothing on a bar already shown, but its thumb moves with each pan or zoom,
  // so a redraw is asked for.
  panBar_->queue_draw();
  zoomOut_->set_sensitive(state_.canZoomOut());
  zoomIn_->set_sensitive(state_.canZoomIn());
  fit_->set_sensitive(zoomed);
}

// Wheel clicks become 1 or -1, while smooth scrolling keeps its own delta, which may be a
// fraction, so state_ gets one signed amount from either kind of device.
bool ZoomableLineChart::onScroll(GdkEventScroll* event) {
  double deltaY = 0;
  switch (event->direction) {
    case GDK_SCROLL_DOWN:
      deltaY = 1;
      break;
    case GDK_SCROLL_UP:
      deltaY = -1;
      break;
    case GDK_SCROLL_SMOOTH:
      deltaY = event->delta_y;
      break;
    default:
      break;  // sideways: zooms in, as scrolling up does
  }
  state_.wheel(deltaY);
  rebuild();
  return true;
}

void ZoomableLineChart::onChartDragBegin(double, double) { lastDragX_ = 0; }

// dx counts from where the drag began: values of 5, 12 and 9 give steps of 5, 7 and -3. A step of
// 0, as when the pointer moves straight up or down, skips the rebuild.
void ZoomableLineChart::onChartDragUpdate(double dx, double) {
  const double step = dx - lastDragX_;
  lastDragX_ = dx;
  if (step == 0) return;
  state_.scaleUpdate(1.0, step);
  rebuild();
}

// A pinch starts at scale 1. Keeping the last value of an earlier pinch would make the first step
// a jump.
void ZoomableLineChart::onPinchBegin() { lastPinchScale_ = 1; }

void ZoomableLineChart::onPinchChanged(double scale) {
  // GTK gives the scale since the pinch began; the state takes it step by step.
  if (scale <= 0 || lastPinchScale_ <= 0) return;
  // Totals of 1.2 and then 1.5 give steps of 1.2 and 1.25, whose product is 1.5 again. The guard
  // above keeps this from dividing by zero.
  const double step = scale / lastPinchScale_;
  lastPinchScale_ = scale;
  state_.scaleUpdate(step, 0);
  rebuild();
}

void ZoomableLineChart::onChartPressed(int presses, double, double) {
  // The count rises with each quick press, so a third one in a row doesn't reset again.
  if (presses != 2) return;
  state_.reset();
  rebuild();
}

void ZoomableLineChart::onBarDragBegin(double, double) { lastBarX_ = 0; }

// Steps are taken as in onChartDragUpdate, but here they are pixels of thumb travel, whose worth
// in pan depends on the bar's width and the zoom. The width is read anew each time, so a resized
// bar needs no extra care.
void ZoomableLineChart::onBarDragUpdate(double dx, double) {
  const double step = dx - lastBarX_;
  lastBarX_ = dx;
  if (step == 0) return;
  state_.setPan(panAfterThumbDrag(panBar_->get_allocated_width(), state_.zoom(), state_.panOffset(), step));
  rebuild();
}

bool ZoomableLineChart::drawPanBar(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double width = panBar_->get_allocated_width();
  const double height = panBar_->get_allocated_height();
  const ThemeBrightness brightness = installedBrightness();
  roundedRectanglePath(cr, 0, 0, width, height, kPanBarRadius);
  paint(cr, themeColour("surface_container_highest", brightness));
  // Takes the same width, zoom and pan that onBarDragUpdate gives to panAfterThumbDrag. The two
  // must go on sharing these inputs for the thumb to follow the pointer.
  const PanThumb thumb = panThumb(width, state_.zoom(), state_.panOffset());
  roundedRectanglePath(cr, thumb.left, 0, thumb.width, height, kPanBarRadius);
  paint(cr, withOpacity(themeColour("primary", brightness), 0.6));
  return true;
}

}  // namespace tarvex
