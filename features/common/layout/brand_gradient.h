// SPDX-License-Identifier: MIT
#pragma once

#include <cairomm/context.h>
#include <gtkmm/stylecontext.h>

namespace tarvex {

/// Fills the current path of `cr` with the brand gradient, top-left to
/// bottom-right over a `width` × `height` box, in the theme's brand_start and
/// brand_end colours (the primary colour, then 70 % of the way to tertiary).
void fillWithBrandGradient(const Cairo::RefPtr<Cairo::Context>& cr, const Glib::RefPtr<Gtk::StyleContext>& style,
                           double width, double height);

}  // namespace tarvex
