// SPDX-License-Identifier: MIT
#pragma once
// Frosted glass for a card on a RootOverlay layer: GTK 3 cannot blur what
// lies under a widget, so the page and the layers below the card's are drawn
// again off-screen, within the card's box, and blurred in software.
#include <cairomm/surface.h>
#include <gdkmm/rectangle.h>

namespace Gtk {
class Widget;
}

namespace tarvex {

/// Blurs an ARGB32 image in place, in both directions by about a Gaussian of
/// standard deviation `sigma` pixels (three box blurs each way, the edge
/// pixels repeated past the border). A sigma under half a pixel changes nothing.
void blurImage(const Cairo::RefPtr<Cairo::ImageSurface>& image, double sigma);

/// An off-screen picture and the box it covers, in the asking widget's
/// coordinates (the picture has the window's scale).
struct Backdrop {
  Cairo::RefPtr<Cairo::ImageSurface> image;
  Gdk::Rectangle area;
};

/// What the window shows under `widget`'s layer within `area` (in `widget`'s
/// coordinates, cut to the overlay): its RootOverlay's page and the layers
/// below that layer. No image when the widget lies on no layer of a
/// RootOverlay or the area shows nothing of it.
Backdrop drawBackdrop(Gtk::Widget& widget, const Gdk::Rectangle& area);

/// How far a blur of `sigma` reaches: the margin to draw beyond a box so its
/// edges blur with what lies next to them.
int blurReach(double sigma);

}  // namespace tarvex
