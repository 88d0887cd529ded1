// SPDX-License-Identifier: MIT
#include "features/common/icons/tarvex_icon.h"

#include "features/common/icons/brand_picture.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/theme/own_colour_css.h"
#include "presentation/icons/payment_brand_icons.h"
#include "presentation/icons/stored_icon.h"

namespace tarvex {

// Shows a stored icon code through one of two children, a font glyph or a brand picture. rebuild()
// asks storedIconFor() which one applies, creates it if needed and hides the other; setColour()
// skips that and only restyles the glyph.
TarvexIcon::TarvexIcon(int iconCode, int sizePx, std::optional<Argb> colour)
    : iconCode_(iconCode), sizePx_(sizePx), colour_(colour) {
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
  rebuild();
}

void TarvexIcon::setIconCode(int iconCode) {
  if (iconCode == iconCode_) return;
  iconCode_ = iconCode;
  rebuild();
}

void TarvexIcon::setColour(std::optional<Argb> colour) {
  if (colour == colour_) return;
  colour_ = colour;
  applyColour();
}

// Both parts are made when first needed and kept; the one not drawn is hidden.
void TarvexIcon::rebuild() {
  const StoredIcon icon = storedIconFor(iconCode_);
  if (icon.brand) {
    if (!brand_) {
      brand_ = Gtk::make_managed<BrandPicture>(std::string(icon.brand->assetPath), sizePx_);
      brand_->set_name("tarvex-icon-brand");
      // Keeps a show_all() on a parent from revealing this child while the glyph is the one drawn.
      brand_->set_no_show_all(true);
      pack_start(*brand_, Gtk::PACK_EXPAND_WIDGET);
    }
    brand_->setAssetPath(std::string(icon.brand->assetPath));
    brand_->show();
    if (glyph_) glyph_->hide();
    return;
  }
  if (!glyph_) {
    glyph_ = Gtk::make_managed<IconGlyph>(icon.codePoint, sizePx_);
    glyph_->set_name("tarvex-icon-glyph");
    glyph_->set_no_show_all(true);
    pack_start(*glyph_, Gtk::PACK_EXPAND_WIDGET);
    // A colour set while only a brand was drawn found no glyph to style, so the new glyph takes
    // the stored one here.
    applyColour();
  }
  glyph_->setCodePoint(icon.codePoint);
  glyph_->show();
  if (brand_) brand_->hide();
}

// Visibility tells which child is in use, since the pointer stays set after the glyph is hidden.
IconGlyph* TarvexIcon::glyph() { return glyph_ && glyph_->get_visible() ? glyph_ : nullptr; }

BrandPicture* TarvexIcon::brandPicture() { return brand_ && brand_->get_visible() ? brand_ : nullptr; }

void TarvexIcon::applyColour() {
  if (!glyph_) return;
  setOwnColourCss(*glyph_, colour_ ? "label { color: " + cssColour(*colour_) + "; }" : std::string());
}

}  // namespace tarvex
