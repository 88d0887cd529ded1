// SPDX-License-Identifier: MIT
#include "features/settings/ticket_preview.h"

#include <gtkmm.h>

#include <cmath>

#include "core/l10n/app_localizations.h"
#include "features/common/theme/component_css.h"
#include "core/printing/ticket_paper.h"
#include "presentation/settings/ticket_preview_sample.h"

namespace tarvex {
namespace {

// Shows a sample ticket as the generator draws it, on a themed card. update stores the settings
// and redraw renders them once into image_; on_draw only paints that image, so a repaint costs no
// new ticket. Anything the picture depends on, such as the theme's text colour, has to go through
// redraw.
const ComponentCss ticketPreviewCss("ticket_preview", R"(
.ticket-preview {
  background-color: @surface;
  color: @on_surface;
  border: 1px solid alpha(@outline, 0.3);
  border-radius: 4px;
  box-shadow: 0 2px 8px alpha(@shadow, 0.08);
}
)");

}  // namespace

TicketPreview::TicketPreview() {
  set_name("ticket_preview");
  get_style_context()->add_class("ticket-preview");
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_START);
  redraw();
}

void TicketPreview::update(TicketConfig config, TicketBusiness business, std::vector<Tax> taxes) {
  config_ = std::move(config);
  business_ = std::move(business);
  taxes_ = std::move(taxes);
  redraw();
}

void TicketPreview::on_style_updated() {
  // The text colour is part of the finished image, so a theme change needs a new one.
  Gtk::DrawingArea::on_style_updated();
  redraw();
}

void TicketPreview::redraw() {
  const auto l10n = currentL10n();
  const TicketPreviewSample sample = ticketPreviewSample(config_, taxes_, *l10n);
  const double width = ticketPreviewCardWidth(config_.paperWidth());
  const double pageWidth = ticketPaperMetrics(config_.paperWidth()).pageWidth;
  const Gdk::RGBA ink = get_style_context()->get_color(get_state_flags());
  // Rendered in device pixels to stay sharp: a card 200 wide for a page of 160 points gives 1.25,
  // and 2.5 at scale factor 2.
  const double pixelsPerPoint = width / pageWidth * std::max(1, get_scale_factor());
  image_ = TicketGenerator().drawSaleTicket(business_, config_, sample.items, *l10n, sample.products, sample.sale,
                                            pixelsPerPoint,
                                            TicketInk{ink.get_red(), ink.get_green(), ink.get_blue()});
  cardWidth_ = static_cast<int>(std::lround(width));
  // Rounded up so that the last row of the ticket is not cut off.
  cardHeight_ = static_cast<int>(std::ceil(image_.pageHeight * width / pageWidth));
  set_size_request(cardWidth_, cardHeight_);
  queue_draw();
}

bool TicketPreview::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  auto style = get_style_context();
  const int width = get_allocated_width();
  const int height = get_allocated_height();
  style->render_background(cr, 0, 0, width, height);
  style->render_frame(cr, 0, 0, width, height);
  if (!image_.surface) return true;
  // Brings device pixels back to the card's width: a surface 400 wide on a card of 200 is scaled
  // by 0.5.
  const double scale = static_cast<double>(cardWidth_) / cairo_image_surface_get_width(image_.surface.get()) ;
  cairo_t* raw = cr->cobj();
  cairo_save(raw);
  cairo_translate(raw, (width - cardWidth_) / 2.0, 0);
  cairo_scale(raw, scale, scale);
  cairo_set_source_surface(raw, image_.surface.get(), 0, 0);
  cairo_paint(raw);
  cairo_restore(raw);
  return true;
}

}  // namespace tarvex
