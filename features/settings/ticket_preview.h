// SPDX-License-Identifier: MIT
#pragma once
// The ticket settings' live preview: the sale ticket the printer would get
// for a sample sale, drawn by the ticket generator itself on a card as wide
// as the roll (3.5 px to the mm).
#include <gtkmm/drawingarea.h>

#include <memory>
#include <vector>

#include "core/printing/ticket_config.h"
#include "core/printing/ticket_generator.h"
#include "data/tables/taxes.h"

namespace tarvex {

/// Widget name "ticket_preview".
class TicketPreview : public Gtk::DrawingArea {
 public:
  TicketPreview();

  void update(TicketConfig config, TicketBusiness business, std::vector<Tax> taxes);
  /// The card's size in logical pixels as last laid out.
  int cardWidth() const { return cardWidth_; }
  int cardHeight() const { return cardHeight_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_style_updated() override;

 private:
  void redraw();

  TicketConfig config_;
  TicketBusiness business_;
  std::vector<Tax> taxes_;
  TicketImage image_;
  int cardWidth_ = 0;
  int cardHeight_ = 0;
};

}  // namespace tarvex
