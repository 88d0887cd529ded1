// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/container.h>

#include <vector>

#include "features/common/layout/height_for_width.h"

namespace tarvex {

/// @brief Children side by side at their natural widths, `spacing` apart,
/// wrapping onto further lines when the width runs out (GTK 3's FlowBox
/// lines its children up in columns instead). Each line is as high as its
/// highest child; children are centred in it vertically.
class WrapRow : public HeightForWidth<Gtk::Container> {
 public:
  explicit WrapRow(int spacing = 8);
  ~WrapRow() override;

 protected:
  void on_add(Gtk::Widget* child) override;
  void on_remove(Gtk::Widget* child) override;
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  GType child_type_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  struct Placed {
    Gtk::Widget* child;
    int x;
    int y;
    int width;
    int height;
  };
  /// The children's places in `width`; `height` gets the total height.
  std::vector<Placed> place(int width, int& height) const;

  int spacing_;
  std::vector<Gtk::Widget*> children_;
};

}  // namespace tarvex
