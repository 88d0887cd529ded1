// SPDX-License-Identifier: MIT
#include "features/pos/cart_amount_text.h"

#include <gtkmm/eventbox.h>

namespace tarvex {

Gtk::Widget* makeCartAmountText(ProviderContainer& container, const std::string& name, double amount,
                                CurrencyText::Options options, CurrencyText** textOut) {
  auto* text = Gtk::make_managed<CurrencyText>(container, amount, std::move(options));
  if (textOut != nullptr) *textOut = text;
  text->set_name(name);
  // An input window above the text takes the pointer, so the text's own
  // click (the pop-up) never fires; unhandled presses go on to the parents.
  auto* cover = Gtk::make_managed<Gtk::EventBox>();
  cover->set_visible_window(false);
  cover->set_above_child(true);
  cover->add(*text);
  return cover;
}

}  // namespace tarvex
