// SPDX-License-Identifier: MIT
#include "features/support/text_contrast.h"

#include <gtkmm/label.h>
#include <gtkmm/popover.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "features/common/icons/icon_glyph.h"
#include "features/common/overlay/root_overlay.h"
#include "features/support/widget_harness.h"
#include "presentation/theme/theme_tokens.h"

namespace tarvex::widgettest {
namespace {

// `over` drawn with its alpha on the opaque `under`.
Argb composite(Argb over, Argb under) {
  const double alpha = alphaOf(over) / 255.0;
  const auto channel = [alpha](int top, int bottom) {
    return static_cast<int>(std::lround(top * alpha + bottom * (1 - alpha)));
  };
  return argbOf(0xFF, channel(redOf(over), redOf(under)), channel(greenOf(over), greenOf(under)),
                channel(blueOf(over), blueOf(under)));
}

Argb argbOf(const Gdk::RGBA& colour) {
  const auto byte = [](double value) { return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255)); };
  return tarvex::argbOf(byte(colour.get_alpha()), byte(colour.get_red()), byte(colour.get_green()),
                        byte(colour.get_blue()));
}

bool inPopover(Gtk::Widget& widget) {
  for (Gtk::Widget* at = &widget; at != nullptr; at = at->get_parent())
    if (dynamic_cast<Gtk::Popover*>(at) != nullptr) return true;
  return false;
}

// The label's box less its CSS margin, border and padding: the text's own
// line box, inside whatever background the label draws (a round badge's
// corners show the page, not the badge).
Gdk::Rectangle contentBox(Gtk::Label& label, const Gdk::Rectangle& box) {
  auto style = label.get_style_context();
  const Gtk::StateFlags state = label.get_state_flags();
  const Gtk::Border margin = style->get_margin(state);
  const Gtk::Border border = style->get_border(state);
  const Gtk::Border padding = style->get_padding(state);
  // Inside rounded corners too: a badge round as a coin keeps its own
  // colour only within the square its circle holds.
  int radius = 0;
  gtk_style_context_get(style->gobj(), static_cast<GtkStateFlags>(state), "border-radius", &radius, nullptr);
  const int round = static_cast<int>(std::ceil(radius * (1 - M_SQRT1_2)));
  const int left = margin.get_left() + border.get_left() + std::max(padding.get_left(), round);
  const int top = margin.get_top() + border.get_top() + std::max(padding.get_top(), round);
  const int right = margin.get_right() + border.get_right() + std::max(padding.get_right(), round);
  const int bottom = margin.get_bottom() + border.get_bottom() + std::max(padding.get_bottom(), round);
  if (box.get_width() - left - right < 3 || box.get_height() - top - bottom < 3) return box;
  return Gdk::Rectangle(box.get_x() + left, box.get_y() + top, box.get_width() - left - right,
                        box.get_height() - top - bottom);
}

// The colour drawn most often along the inner edge of `box`, the text's line
// box: the space above and below the glyphs shows what the text lies on.
Argb surroundingColour(const WindowPicture& picture, const Gdk::Rectangle& box) {
  std::map<Argb, int> seen;
  const int right = box.get_x() + box.get_width() - 1;
  const int bottom = box.get_y() + box.get_height() - 1;
  for (int x = box.get_x(); x <= right; ++x) {
    ++seen[picture.at(x, box.get_y())];
    ++seen[picture.at(x, bottom)];
  }
  for (int y = box.get_y(); y <= bottom; ++y) {
    ++seen[picture.at(box.get_x(), y)];
    ++seen[picture.at(right, y)];
  }
  return std::max_element(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
      ->first;
}

// The theme's colour of what cannot be used now (an entry that waits for an
// open turn): meant to recede, as a greyed control's text.
bool isDisabledColour(Argb colour) {
  for (ThemeBrightness brightness : {ThemeBrightness::light, ThemeBrightness::dark}) {
    const Argb disabled = themeColour("disabled", brightness);
    if (std::abs(alphaOf(colour) - alphaOf(disabled)) <= 2 && std::abs(redOf(colour) - redOf(disabled)) <= 2 &&
        std::abs(greenOf(colour) - greenOf(disabled)) <= 2 && std::abs(blueOf(colour) - blueOf(disabled)) <= 2)
      return true;
  }
  return false;
}

// Some pixel of `box` is drawn in the text's colour: the label is on the
// picture, not covered or clipped away by a layer that slides in.
bool inkDrawn(const WindowPicture& picture, const Gdk::Rectangle& box, Argb ink) {
  const auto near = [ink](Argb pixel) {
    return std::abs(redOf(pixel) - redOf(ink)) <= 24 && std::abs(greenOf(pixel) - greenOf(ink)) <= 24 &&
           std::abs(blueOf(pixel) - blueOf(ink)) <= 24;
  };
  for (int y = box.get_y(); y < box.get_y() + box.get_height(); ++y)
    for (int x = box.get_x(); x < box.get_x() + box.get_width(); ++x)
      if (near(picture.at(x, y))) return true;
  return false;
}

void collect(Gtk::Widget& root, Gtk::Window& window, const WindowPicture& picture, double least,
             std::vector<UnreadableText>& found) {
  // Drawn faded on purpose (a notice sliding in or out, an inactive item): not
  // what is read.
  if (!root.get_visible() || !root.get_mapped() || root.get_opacity() < 1.0) return;
  // A dialog's barrier dims the page and the layers below it on purpose:
  // only the dialog and what lies over it are to be read.
  if (auto* overlay = dynamic_cast<RootOverlay*>(&root); overlay != nullptr && overlay->keyboardLayer() != nullptr) {
    bool over = false;
    for (Gtk::Widget* layer : overlay->layers()) {
      over = over || layer == overlay->keyboardLayer();
      if (over) collect(*layer, window, picture, least, found);
    }
    return;
  }
  // An icon drawn from the icon font is a picture, not text.
  if (auto* label = dynamic_cast<Gtk::Label*>(&root); label != nullptr && dynamic_cast<IconGlyph*>(label) == nullptr) {
    const std::string text = label->get_text();
    const bool blank = std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
    const Gdk::Rectangle box = allocationInWindow(*label);
    const Gdk::Rectangle part = visibleInWindow(*label);
    // Only what is shown whole: a greyed control's text is meant to recede,
    // and a popover is drawn in a window of its own.
    if (!blank && label->is_sensitive() && !inPopover(*label) && box.get_width() > 2 && box.get_height() > 2 &&
        part.get_width() == box.get_width() && part.get_height() == box.get_height() && box.get_x() >= 0 &&
        box.get_y() >= 0 && box.get_x() + box.get_width() <= picture.width() &&
        box.get_y() + box.get_height() <= picture.height()) {
      const Gdk::Rectangle content = contentBox(*label, box);
      const Argb under = surroundingColour(picture, content);
      const Argb own = argbOf(label->get_style_context()->get_color(label->get_state_flags()));
      const Argb ink = composite(own, under);
      const double contrast = contrastRatio(ink, under);
      if (contrast < least && !isDisabledColour(own) && inkDrawn(picture, content, ink)) found.push_back({text, label->get_name(), contrast});
    }
  }
  for (Gtk::Widget* child : childrenOf(root)) collect(*child, window, picture, least, found);
}

}  // namespace

double contrastRatio(Argb a, Argb b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double themeTextContrast() {
  // The texts the theme draws with the least contrast: its muted text and its
  // inactive navigation text on their surfaces, and a role's colour as text
  // on its own 15 % tint (a chip's, a pill's) on the page and on a card.
  struct Pair {
    const char* text;
    const char* surface;
    double tint;  // of the text's colour over the surface; 0 for none
  };
  constexpr Pair pairs[] = {
      {"text_secondary", "surface", 0},     {"text_secondary", "card_surface", 0}, {"on_surface_variant", "surface", 0},
      {"nav_inactive", "rail_background", 0}, {"primary", "surface", 0.15},        {"primary", "card_surface", 0.15},
      {"secondary", "surface", 0.15},       {"secondary", "card_surface", 0.15},   {"tertiary", "surface", 0.15},
      {"tertiary", "card_surface", 0.15},   {"error", "surface", 0.15},            {"error", "card_surface", 0.15}};
  double least = 21;
  for (ThemeBrightness brightness : {ThemeBrightness::light, ThemeBrightness::dark})
    for (const Pair& pair : pairs) {
      const Argb text = themeColour(pair.text, brightness);
      const Argb surface = composite(withOpacity(text, pair.tint), themeColour(pair.surface, brightness));
      least = std::min(least, contrastRatio(composite(text, surface), surface));
    }
  return least;
}

std::vector<UnreadableText> textsBelowContrast(Gtk::Window& window, const WindowPicture& picture, double least) {
  std::vector<UnreadableText> found;
  collect(window, window, picture, least, found);
  return found;
}

}  // namespace tarvex::widgettest
