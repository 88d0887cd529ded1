// SPDX-License-Identifier: MIT
#include "features/auth/auth_card.h"

#include <gtkmm/bin.h>
#include <gtkmm/button.h>

#include <algorithm>

#include "core/l10n/app_localizations.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {

namespace {

constexpr int kCardMaxWidth = 400;

const ComponentCss authCardCss("auth-card", R"(
.auth-page { background-color: @surface; }
.auth-card { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 16px; padding: 32px; }
.auth-title { color: @primary; font-size: 22px; font-weight: 700; }
.auth-subtitle { color: @text_secondary; }
.auth-back { color: @on_surface_variant; }
)");

// Its child at most kCardMaxWidth wide, centred in the width it is given.
class CentredColumn : public Gtk::Bin {
 public:
  CentredColumn() { set_has_window(false); }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    minimum = natural = 0;
    if (const Gtk::Widget* child = get_child(); child != nullptr && child->get_visible()) {
      child->get_preferred_width(minimum, natural);
      natural = std::max(minimum, kCardMaxWidth);
    }
  }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    minimum = natural = 0;
    if (const Gtk::Widget* child = get_child(); child != nullptr && child->get_visible())
      child->get_preferred_height_for_width(childWidth(width), minimum, natural);
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    int width = 0;
    int unused = 0;
    get_preferred_width_vfunc(width, unused);
    get_preferred_height_for_width_vfunc(width, minimum, natural);
  }
  void get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const override {
    get_preferred_width_vfunc(minimum, natural);
  }
  void on_size_allocate(Gtk::Allocation& allocation) override {
    set_allocation(allocation);
    Gtk::Widget* child = get_child();
    if (child == nullptr || !child->get_visible()) return;
    const int width = childWidth(allocation.get_width());
    Gtk::Allocation inner(allocation.get_x() + (allocation.get_width() - width) / 2, allocation.get_y(), width,
                          allocation.get_height());
    child->size_allocate(inner);
  }

 private:
  int childWidth(int offered) const {
    int minimum = 0;
    int natural = 0;
    get_child()->get_preferred_width(minimum, natural);
    return std::max(minimum, std::min(offered, kCardMaxWidth));
  }
};

}  // namespace

AuthCardPage::AuthCardPage(const std::string& namePrefix, std::function<void()> onBack)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  set_name(namePrefix + "-page");
  get_style_context()->add_class("auth-page");
  auto* frame = Gtk::make_managed<CentredColumn>();
  frame->set_valign(Gtk::ALIGN_CENTER);
  frame->set_vexpand(true);
  frame->set_margin_start(16);
  frame->set_margin_end(16);
  pack_start(*frame, Gtk::PACK_EXPAND_WIDGET);

  card_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  card_->set_name(namePrefix + "-card");
  card_->get_style_context()->add_class("auth-card");
  frame->add(*card_);

  if (onBack) {
    auto* back = Gtk::make_managed<Gtk::Button>();
    back->set_name(namePrefix + "-back");
    back->set_relief(Gtk::RELIEF_NONE);
    back->set_halign(Gtk::ALIGN_START);
    back->get_style_context()->add_class("auth-back");
    back->set_tooltip_text(std::string(currentL10n()->sCambiarModo()));
    back->add(*Gtk::make_managed<IconGlyph>(IconCodes::arrowBack, 24));
    back->signal_clicked().connect([onBack] { onBack(); });
    card_->pack_start(*back, Gtk::PACK_SHRINK);
  }
  show_all();
}

}  // namespace tarvex
