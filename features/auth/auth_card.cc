// SPDX-License-Identifier: MIT
#include "features/auth/auth_card.h"

#include <gtkmm/bin.h>
#include <gtkmm/button.h>

#include <algorithm>

#include "core/l10n/app_localizations.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/layout/centred_column.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {

namespace {

// Lays out the shared frame of the sign-in and set-up pages: a centred column of limited width
// that holds the card, to which a derived page adds its own widgets through card() once this
// constructor has run.
constexpr int kAuthCardMaxWidth = 400;

const ComponentCss authCardCss("auth-card", R"(
.auth-title { color: @primary; font-size: 22px; font-weight: 700; }
.auth-subtitle { color: @text_secondary; }
.auth-back { color: @on_surface_variant; }
)");

}  // namespace

AuthCardPage::AuthCardPage(const std::string& namePrefix, std::function<void()> onBack)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  set_name(namePrefix + "-page");
  get_style_context()->add_class("tarvex-card-page");
  auto* frame = Gtk::make_managed<CentredColumn>(kAuthCardMaxWidth);
  // Centring needs both settings: the column takes all the spare height, then keeps its content in
  // the middle of it.
  frame->set_valign(Gtk::ALIGN_CENTER);
  frame->set_vexpand(true);
  frame->set_margin_start(16);
  frame->set_margin_end(16);
  pack_start(*frame, Gtk::PACK_EXPAND_WIDGET);

  card_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  card_->set_name(namePrefix + "-card");
  card_->get_style_context()->add_class("tarvex-centred-card");
  frame->add(*card_);

  // An empty onBack means no arrow at all. The arrow is packed here, before the derived page adds
  // anything, so it stays at the top.
  if (onBack) {
    auto* back = Gtk::make_managed<Gtk::Button>();
    back->set_name(namePrefix + "-back");
    back->set_relief(Gtk::RELIEF_NONE);
    back->set_halign(Gtk::ALIGN_START);
    back->get_style_context()->add_class("auth-back");
    back->set_tooltip_text(std::string(currentL10n()->sCambiarModo()));
    // The button holds only an icon, so assistive technology needs a name given explicitly.
    setAccessibleName(*back, std::string(currentL10n()->sCambiarModo()));
    back->add(*Gtk::make_managed<IconGlyph>(IconCodes::arrowBack, 24));
    back->signal_clicked().connect([onBack] { onBack(); });
    card_->pack_start(*back, Gtk::PACK_SHRINK);
  }
  show_all();
}

}  // namespace tarvex
