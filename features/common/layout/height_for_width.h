// SPDX-License-Identifier: MIT
#pragma once
// A widget whose height follows the width it is given: asked without a
// width, it gives its height at its minimum width, and its width does not
// depend on a height. The widget gives its width (get_preferred_width_vfunc)
// and its height for a width (get_preferred_height_for_width_vfunc).
#include <gtkmm/enums.h>

namespace tarvex {

template <class Base>
class HeightForWidth : public Base {
 public:
  using Base::Base;

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    int minimumWidth = 0;
    int naturalWidth = 0;
    this->get_preferred_width_vfunc(minimumWidth, naturalWidth);
    this->get_preferred_height_for_width_vfunc(minimumWidth, minimum, natural);
  }

  void get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const override {
    this->get_preferred_width_vfunc(minimum, natural);
  }
};

}  // namespace tarvex
