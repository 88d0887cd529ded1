// SPDX-License-Identifier: MIT
#pragma once
// A container that places its children itself from the width it is given:
// report charts whose slots change with the width, cards laid side by side.
#include <gtkmm/container.h>

#include <vector>

#include "features/common/layout/height_for_width.h"

namespace tarvex {

class WidthLayout : public HeightForWidth<Gtk::Container> {
 public:
  ~WidthLayout() override;

  /// Adds a child (managed) at the end; the layout takes it.
  void append(Gtk::Widget& child);

 protected:
  WidthLayout();

  struct Placement {
    Gtk::Widget* child = nullptr;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
  };
  /// The children's places at `width`; gives the height they take.
  virtual int place(int width, std::vector<Placement>& placements) const = 0;
  /// The narrowest width the layout can be given.
  virtual int minimumWidth() const { return 1; }

  /// The child's natural height at that width.
  static int heightFor(Gtk::Widget& child, int width);
  static int naturalWidth(Gtk::Widget& child);
  const std::vector<Gtk::Widget*>& items() const { return items_; }

  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  void on_add(Gtk::Widget* child) override;
  void on_remove(Gtk::Widget* child) override;
  GType child_type_vfunc() const override;

 private:
  std::vector<Gtk::Widget*> items_;
};

}  // namespace tarvex
