// SPDX-License-Identifier: MIT
#include "features/common/color/custom_colour_dialog.h"

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>

#include <cmath>
#include <functional>
#include <memory>

#include "core/l10n/app_localizations.h"
#include "features/common/color/colour_drawing.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/drawing/rounded_rectangle.h"
#include "features/common/theme/component_css.h"
#include "presentation/color/colour_picker_rules.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Lets the user edit a colour as hue, saturation and value in a dialog. One shared EditedColour
// links the parts: a drag on the bar or the square writes its colour and then calls changed, which
// rewrites the hex text and redraws the others. customColourBody fills in that callback, so it has
// to run before a drag can arrive. The result is converted to ARGB only when the select button
// closes the dialog.
const ComponentCss customColourCss("custom-colour", R"(
.colour-dialog-caption { font-size: 13px; font-weight: 500; color: @text_secondary; }
.colour-preview-hex { font-family: monospace; font-size: 15px; color: @on_surface; }
)");

constexpr double kColourAreaCorner = 12;

void addArgbStop(const Cairo::RefPtr<Cairo::Gradient>& gradient, double offset, Argb colour) {
  gradient->add_color_stop_rgba(offset, redOf(colour) / 255.0, greenOf(colour) / 255.0, blueOf(colour) / 255.0,
                                alphaOf(colour) / 255.0);
}

// The colour being edited, shared by the dialog's parts; each change redraws them.
struct EditedColour {
  // Kept as HSV because a grey or black in ARGB no longer tells its hue, which would be lost when
  // a drag passes through one.
  HsvColour colour;
  // To be called after each write to colour. It is empty until customColourBody sets it, and
  // calling an empty std::function throws.
  std::function<void()> changed;
};

/// A drawing area that follows drags only: a press and release without a
/// movement between them changes nothing.
class ColourDragArea : public Gtk::DrawingArea {
 public:
  explicit ColourDragArea(std::shared_ptr<EditedColour> edited) : edited_(std::move(edited)) {
    // The motion mask asks for movements only while the primary button is held.
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON1_MOTION_MASK);
  }

 protected:
  // Gets positions relative to this widget. During a drag the pointer may leave it, so they can be
  // negative or larger than its size.
  virtual void dragTo(double x, double y) = 0;

  bool on_button_press_event(GdkEventButton* event) override {
    if (event->button != 1) return false;
    dragging_ = true;
    return true;
  }
  bool on_motion_notify_event(GdkEventMotion* event) override {
    if (!dragging_) return false;
    dragTo(event->x, event->y);
    return true;
  }
  bool on_button_release_event(GdkEventButton* event) override {
    if (event->button != 1) return false;
    dragging_ = false;
    return true;
  }

  std::shared_ptr<EditedColour> edited_;

 private:
  bool dragging_ = false;
};

class HueBar : public ColourDragArea {
 public:
  using ColourDragArea::ColourDragArea;

 protected:
  void dragTo(double x, double) override {
    // Measured against the present width, since the bar is as wide as the dialog makes it;
    // saturation, value and alpha stay as they are.
    edited_->colour.hue = hueAtPosition(x, get_allocated_width());
    edited_->changed();
  }

  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double width = get_allocated_width();
    const double height = get_allocated_height();
    auto gradient = Cairo::LinearGradient::create(0, 0, width, 0);
    // Spreads the stops evenly, the first at 0 and the last at 1; five stops would lie 0.25 apart.
    // The cast keeps the division from being done in integers.
    for (std::size_t i = 0; i < kHueBarStops.size(); ++i)
      addArgbStop(gradient, static_cast<double>(i) / (kHueBarStops.size() - 1), kHueBarStops[i]);
    roundedRectanglePath(cr, 0, 0, width, height, kColourAreaCorner);
    cr->set_source(gradient);
    cr->fill();
    // The thumb: 12 pixels, white with a 2-pixel dark border.
    const double x = std::clamp(hueThumbX(edited_->colour.hue, width), 0.0, width);
    cr->arc(x, height / 2, 6, 0, 2 * M_PI);
    setSourceArgb(cr, kColourPickerWhite);
    // Keeps the circle as the current path, so that the stroke below has something to draw the
    // border on.
    cr->fill_preserve();
    setSourceArgb(cr, kHueThumbBorder);
    cr->set_line_width(2);
    cr->stroke();
    return true;
  }
};

class SaturationValueSquare : public ColourDragArea {
 public:
  using ColourDragArea::ColourDragArea;

 protected:
  void dragTo(double x, double y) override {
    edited_->colour = withSaturationValueAt(edited_->colour, x, y, get_allocated_width(), get_allocated_height());
    edited_->changed();
  }

  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double width = get_allocated_width();
    const double height = get_allocated_height();
    cr->save();
    roundedRectanglePath(cr, 0, 0, width, height, kColourAreaCorner);
    // Confines both paint() calls to the rounded shape. The restore() lifts the clip again before
    // the thumb is drawn, so a thumb in a corner is not cut by the rounding.
    cr->clip();
    // Two layers make the square: white to the pure hue from left to right for saturation, then
    // clear to black downwards for value. With red, the middle is (1, 0.5, 0.5) darkened by half
    // to (0.5, 0.25, 0.25), which is saturation 0.5 and value 0.5.
    auto across = Cairo::LinearGradient::create(0, 0, width, 0);
    addArgbStop(across, 0, kColourPickerWhite);
    addArgbStop(across, 1, argbFromHsv({edited_->colour.hue, 1, 1, 255}));
    cr->set_source(across);
    cr->paint();
    auto down = Cairo::LinearGradient::create(0, 0, 0, height);
    down->add_color_stop_rgba(0, 0, 0, 0, 0);
    down->add_color_stop_rgba(1, 0, 0, 0, 1);
    cr->set_source(down);
    cr->paint();
    cr->restore();
    const SquarePoint thumb = saturationValueThumb(edited_->colour, width, height);
    cr->arc(thumb.x, thumb.y, 8, 0, 2 * M_PI);
    // Drawn opaque whatever alpha the edited colour has; the preview is the part that paints with
    // it.
    setSourceArgb(cr, argbFromHsv({edited_->colour.hue, edited_->colour.saturation, edited_->colour.value, 255}));
    cr->fill_preserve();
    setSourceArgb(cr, kColourPickerWhite);
    cr->set_line_width(2);
    cr->stroke();
    return true;
  }
};

class ColourPreview : public Gtk::DrawingArea {
 public:
  explicit ColourPreview(std::shared_ptr<EditedColour> edited) : edited_(std::move(edited)) { set_size_request(40, 40); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    // The radius of 19.5 plus half of the 1-pixel line reaches 20, just inside the requested 40
    // pixels.
    cr->arc(20, 20, 19.5, 0, 2 * M_PI);
    setSourceArgb(cr, argbFromHsv(edited_->colour));
    cr->fill_preserve();
    setSourceArgb(cr, themeArgb(get_style_context(), "outline_variant"));
    cr->set_line_width(1);
    cr->stroke();
    return true;
  }

 private:
  std::shared_ptr<EditedColour> edited_;
};

// Builds the managed widgets, which belong to the container they are put in, and ends by
// connecting them through edited->changed.
Gtk::Widget* customColourBody(const std::shared_ptr<EditedColour>& edited) {
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  auto* hueCaption = Gtk::make_managed<Gtk::Label>(std::string(currentL10n()->commonHue()));
  hueCaption->set_xalign(0);
  hueCaption->get_style_context()->add_class("colour-dialog-caption");
  body->pack_start(*hueCaption, Gtk::PACK_SHRINK);
  auto* hue = Gtk::make_managed<HueBar>(edited);
  hue->set_name("colour-hue-bar");
  hue->set_size_request(-1, 24);
  hue->set_margin_top(4);
  body->pack_start(*hue, Gtk::PACK_SHRINK);
  auto* square = Gtk::make_managed<SaturationValueSquare>(edited);
  square->set_name("colour-sv-square");
  square->set_size_request(-1, static_cast<int>(kSaturationValueSquareHeight));
  square->set_margin_top(16);
  body->pack_start(*square, Gtk::PACK_SHRINK);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_margin_top(16);
  auto* preview = Gtk::make_managed<ColourPreview>(edited);
  preview->set_name("colour-preview");
  row->pack_start(*preview, Gtk::PACK_SHRINK);
  // The first text is set here, as changed runs only after a drag.
  auto* hex = Gtk::make_managed<Gtk::Label>(argbHexText(argbFromHsv(edited->colour)));
  hex->set_name("colour-preview-hex");
  hex->get_style_context()->add_class("colour-preview-hex");
  hex->set_selectable(true);
  row->pack_start(*hex, Gtk::PACK_SHRINK);
  body->pack_start(*row, Gtk::PACK_SHRINK);
  // The parts live as long as the body; the callback goes with the dialog's content.
  edited->changed = [hue, square, preview, hex, edited = std::weak_ptr<EditedColour>(edited)] {
    // The callback is stored inside the object it refers to, so a shared pointer in it would be a
    // cycle that is never freed; hence the weak one.
    auto colour = edited.lock();
    if (!colour) return;
    hex->set_text(argbHexText(argbFromHsv(colour->colour)));
    hue->queue_draw();
    square->queue_draw();
    preview->queue_draw();
  };
  return body;
}

}  // namespace

Task<std::optional<Argb>> showCustomColourDialog(Gtk::Widget& context, Argb start) {
  // This function is not a coroutine and returns before the dialog is answered, so the lambdas
  // share ownership of the state.
  auto edited = std::make_shared<EditedColour>();
  edited->colour = hsvFromArgb(start);
  return showResponsiveDialog<Argb>(
      context, std::string(currentL10n()->commonCustomColor()),
      [edited](const DialogHandle<Argb>&) { return customColourBody(edited); }, std::nullopt,
      [edited](const DialogHandle<Argb>& dialog) {
        // Cancel closes without a value. Select converts the colour at the moment it is pressed,
        // so it gives the state after the last drag.
        const auto l10n = currentL10n();
        return makeDialogFooter({
            cancelDialogAction([dialog] { dialog.close(); }, "colour-dialog-cancel"),
            TarvexDialogAction{.label = std::string(l10n->commonSelect()),
                               .onPressed = [dialog, edited] { dialog.close(argbFromHsv(edited->colour)); },
                               .kind = TarvexDialogActionKind::primary,
                               .icon = IconCodes::check,
                               .name = "colour-dialog-select"},
        });
      },
      DialogSize::small);
}

}  // namespace tarvex
