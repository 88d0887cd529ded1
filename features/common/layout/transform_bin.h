// SPDX-License-Identifier: MIT
#pragma once
// GTK 3 has no transform of a widget: this bin draws its child scaled about
// an origin, moved down and faded, while the child's allocation (and input)
// stays where it is. Animations step it frame by frame.
#include <gtkmm/bin.h>

namespace tarvex {

class TransformBin : public Gtk::Bin {
 public:
  TransformBin();
  /// The look of the next frames; 1, 0, 1 draws the child as it is.
  void setLook(double scale, double offsetY, double opacity);
  /// The point the scale keeps in place, as fractions of the width and the
  /// height (the centre unless set).
  void setOrigin(double fractionX, double fractionY);
  double scale() const { return scale_; }
  double offsetY() const { return offsetY_; }
  double opacity() const { return opacity_; }
  double originX() const { return originX_; }
  double originY() const { return originY_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  double scale_ = 1;
  double offsetY_ = 0;
  double opacity_ = 1;
  double originX_ = 0.5;
  double originY_ = 0.5;
};

}  // namespace tarvex
