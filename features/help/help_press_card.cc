// SPDX-License-Identifier: MIT
#include "features/help/help_press_card.h"

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>

#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {

// Lays out the icon, texts and chevron in one row inside an event box and calls onPress when the
// primary button is released over it.
Gtk::Widget* helpPressCard(HelpPressCard parts) {
  auto* press = Gtk::make_managed<Gtk::EventBox>();
  press->set_name(parts.name);
  press->get_style_context()->add_class(parts.pressClass);
  setAccessibleName(*press, parts.title);
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  card->get_style_context()->add_class(parts.cardClass);
  auto* chevron = Gtk::make_managed<IconGlyph>(IconCodes::arrowForward, 20);
  chevron->get_style_context()->add_class(parts.chevronClass);
  // Both pointers start as null in HelpPressCard and are dereferenced here, so the caller must
  // have set them.
  card->pack_start(*parts.icon, Gtk::PACK_SHRINK);
  card->pack_start(*parts.texts, Gtk::PACK_EXPAND_WIDGET);
  card->pack_end(*chevron, Gtk::PACK_SHRINK);
  press->add(*card);
  press->signal_button_release_event().connect([onPress = std::move(parts.onPress)](GdkEventButton* event) {
    // Returning false lets other buttons' releases travel on to parent widgets; true stops the
    // event here.
    if (event->button != 1) return false;
    onPress();
    return true;
  });
  return press;
}

}  // namespace tarvex
