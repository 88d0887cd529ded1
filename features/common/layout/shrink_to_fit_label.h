// SPDX-License-Identifier: MIT
#pragma once
// A one-line label that, given less width than its text needs, draws the
// text scaled down (never up) to the width it has, anchored at its start.
#include <gtkmm/label.h>

namespace tarvex {

class ShrinkToFitLabel : public Gtk::Label {
 public:
  ShrinkToFitLabel();
  explicit ShrinkToFitLabel(const Glib::ustring& text);

  /// The factor the text is drawn at since the last allocation: 1 when it fits.
  double scale() const { return scale_; }

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  double scale_ = 1;
};

}  // namespace tarvex
