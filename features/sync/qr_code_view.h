// SPDX-License-Identifier: MIT
#pragma once
// A QR code drawn at a fixed size: dark modules on white with a white quiet
// zone, whatever the theme (readers expect that contrast).
#include <gtkmm/drawingarea.h>

#include <string>

#include "presentation/sync/qr_matrix.h"

namespace tarvex {

class QrCodeView : public Gtk::DrawingArea {
 public:
  /// Error-correction level L, the smallest version that fits.
  QrCodeView(const std::string& text, int sizePx);

  const QrMatrix& matrix() const { return matrix_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  QrMatrix matrix_;
};

}  // namespace tarvex
