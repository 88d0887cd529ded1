// SPDX-License-Identifier: MIT
#pragma once
// The round buttons of the colour picker's row.

#include <gtkmm/eventbox.h>

#include <functional>

#include "presentation/theme/argb_colour.h"

namespace tarvex {

/// A tappable 32-pixel circle drawn by hand; its selected look may reach
/// past its allocation (a glow).
class RoundColourButton : public Gtk::EventBox {
 public:
  explicit RoundColourButton(std::function<void()> onTap);

 protected:
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  std::function<void()> onTap_;
  bool pressed_ = false;
};

/// A preset colour: filled with it; when selected, an on-surface ring, a
/// glow of its own colour and a white check mark.
class ColourSwatch : public RoundColourButton {
 public:
  ColourSwatch(Argb colour, bool selected, std::function<void()> onTap);
  Argb colour() const { return colour_; }
  bool selected() const { return selected_; }
  void setSelected(bool selected);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  Argb colour_;
  bool selected_;
};

/// The button that opens the custom-colour dialog: a colour wheel in an
/// on-surface ring with a white palette glyph; it looks the same whatever
/// the current colour.
class CustomColourButton : public RoundColourButton {
 public:
  explicit CustomColourButton(std::function<void()> onTap);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
};

}  // namespace tarvex
