// SPDX-License-Identifier: MIT
#pragma once
// Its child at most a given width wide, centred in whatever width it is
// offered (narrower offers give the child all of it).
#include <gtkmm/bin.h>

#include "features/common/layout/height_for_width.h"

namespace tarvex {

class CentredColumn : public HeightForWidth<Gtk::Bin> {
 public:
  explicit CentredColumn(int maxWidth);

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  int childWidth(int offered) const;
  int maxWidth_;
};

}  // namespace tarvex
