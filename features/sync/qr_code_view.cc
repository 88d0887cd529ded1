// SPDX-License-Identifier: MIT
#include "features/sync/qr_code_view.h"

#include <cmath>

namespace tarvex {

// Encodes the text once, at construction, and paints the resulting matrix at each draw, scaled to
// the allocated space. The size request is a minimum; the centre alignment keeps a larger parent
// from stretching the widget.
QrCodeView::QrCodeView(const std::string& text, int sizePx) : matrix_(encodeQrMatrix(text, QrErrorCorrection::low)) {
  set_size_request(sizePx, sizePx);
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
}

bool QrCodeView::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int side = std::min(get_allocated_width(), get_allocated_height());
  const int modules = matrix_.size + 2 * kQrQuietZoneModules;
  // Whole pixels per module keep the edges sharp; what is left is white margin.
  const int modulePx = std::max(1, side / modules);
  // Half of the left-over pixels go before the code: with side 200 and 33 modules in all, modulePx
  // is 6, 198 px are used and origin is 1.
  const double origin = std::floor((side - modulePx * modules) / 2.0);

  cr->set_source_rgb(1, 1, 1);
  cr->rectangle(0, 0, get_allocated_width(), get_allocated_height());
  cr->fill();
  cr->set_source_rgb(0, 0, 0);
  for (int row = 0; row < matrix_.size; ++row)
    for (int column = 0; column < matrix_.size; ++column)
      if (matrix_.isDark(row, column))
        cr->rectangle(origin + (column + kQrQuietZoneModules) * modulePx, origin + (row + kQrQuietZoneModules) * modulePx,
                      modulePx, modulePx);
  cr->fill();
  return true;
}

}  // namespace tarvex
