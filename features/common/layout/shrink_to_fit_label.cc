// SPDX-License-Identifier: MIT
#include "features/common/layout/shrink_to_fit_label.h"

#include <algorithm>

namespace tarvex {

ShrinkToFitLabel::ShrinkToFitLabel() : ShrinkToFitLabel(Glib::ustring()) {}

ShrinkToFitLabel::ShrinkToFitLabel(const Glib::ustring& text) : Gtk::Label(text) {
  set_xalign(0);
  set_line_wrap(false);
  set_ellipsize(Pango::ELLIPSIZE_NONE);
}

// Any width will do: what does not fit is drawn smaller, not cut.
void ShrinkToFitLabel::get_preferred_width_vfunc(int& minimum, int& natural) const {
  Gtk::Label::get_preferred_width_vfunc(minimum, natural);
  minimum = std::min(minimum, 1);
}

void ShrinkToFitLabel::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Label::on_size_allocate(allocation);
  int minimum = 0;
  int natural = 0;
  Gtk::Label::get_preferred_width_vfunc(minimum, natural);
  scale_ = natural > 0 ? std::clamp(static_cast<double>(allocation.get_width()) / natural, 0.05, 1.0) : 1.0;
}

bool ShrinkToFitLabel::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (scale_ >= 1) return Gtk::Label::on_draw(cr);
  // Scaled about the left end of the middle line, so the smaller figure stays
  // centred in the row the full-size one asked for.
  const double middle = get_allocated_height() / 2.0;
  cr->save();
  cr->translate(0, middle * (1 - scale_));
  cr->scale(scale_, scale_);
  const bool handled = Gtk::Label::on_draw(cr);
  cr->restore();
  return handled;
}

}  // namespace tarvex
