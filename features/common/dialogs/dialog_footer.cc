// SPDX-License-Identifier: MIT
#include "features/common/dialogs/dialog_footer.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include "features/common/icons/icon_glyph.h"
#include "features/common/overlay/root_overlay.h"
#include "features/common/theme/component_css.h"
#include "presentation/dialogs/dialog_geometry.h"
#include "presentation/dialogs/footer_layout.h"

namespace tarvex {
namespace {

const ComponentCss dialogFooterCss("dialog-footer", R"(
.tarvex-dialog-action { min-height: 40px; padding: 0 16px; border-radius: 8px; font-weight: 500; }
.tarvex-dialog-action.icon-only { min-width: 40px; padding: 0; }
.tarvex-dialog-action.primary { background-image: none; background-color: @primary; color: @on_primary; border: none; }
.tarvex-dialog-action.secondary { background-image: none; background-color: transparent; color: @text_primary; border: none; box-shadow: none; }
.tarvex-dialog-action.destructive { background-image: none; background-color: @error; color: @on_error; border: none; }
.tarvex-dialog-action:disabled { background-color: @disabled; color: @on_surface_variant; }
.tarvex-dialog-action.secondary:disabled { background-color: transparent; }
)");

const char* kindClass(TarvexDialogActionKind kind) {
  switch (kind) {
    case TarvexDialogActionKind::primary:
      return "primary";
    case TarvexDialogActionKind::secondary:
      return "secondary";
    case TarvexDialogActionKind::destructive:
      return "destructive";
  }
  return "primary";
}

class FooterButton : public Gtk::Button {
 public:
  explicit FooterButton(const TarvexDialogAction& action) : label_(action.label) {
    set_name(action.name);
    get_style_context()->add_class("tarvex-dialog-action");
    get_style_context()->add_class(kindClass(action.kind));
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    content->set_halign(Gtk::ALIGN_CENTER);
    if (action.loading) {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->set_name(action.name + "-progress");
      spinner->set_size_request(18, 18);
      spinner->start();
      content->pack_start(*spinner, Gtk::PACK_SHRINK);
    } else {
      if (action.icon) {
        icon_ = Gtk::make_managed<IconGlyph>(*action.icon, 18);
        content->pack_start(*icon_, Gtk::PACK_SHRINK);
      }
      text_ = Gtk::make_managed<Gtk::Label>(action.label);
      text_->set_name(action.name + "-label");
      text_->set_ellipsize(Pango::ELLIPSIZE_END);
      text_->set_single_line_mode(true);
      content->pack_start(*text_, Gtk::PACK_SHRINK);
    }
    add(*content);
    set_sensitive(!action.loading && !action.disabled);
    if (action.onPressed) {
      signal_clicked().connect([callback = action.onPressed] { callback(); });
    }
    show_all();
  }

  void setIconOnly(bool iconOnly) {
    if (text_ == nullptr || icon_ == nullptr)
      return;
    text_->set_visible(!iconOnly);
    if (iconOnly) {
      get_style_context()->add_class("icon-only");
      set_tooltip_text(label_);
    } else {
      get_style_context()->remove_class("icon-only");
      set_has_tooltip(false);
    }
  }

 private:
  std::string label_;
  IconGlyph* icon_ = nullptr;
  Gtk::Label* text_ = nullptr;
};

}  // namespace

TarvexDialogFooter::TarvexDialogFooter(std::vector<TarvexDialogAction> actions, bool isDestructive)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8), isDestructive_(isDestructive) {
  set_name("dialog-footer");
  set_halign(Gtk::ALIGN_END);
  signal_size_allocate().connect(sigc::mem_fun(*this, &TarvexDialogFooter::onAllocated), false);
  setActions(std::move(actions));
}

void TarvexDialogFooter::setActions(std::vector<TarvexDialogAction> actions) {
  for (std::size_t index = 0; index < actions.size(); ++index) {
    if (actions[index].name.empty())
      actions[index].name = "dialog-action-" + std::to_string(index);
  }
  ordered_ = orderFooterActions(actions, isDestructive_);
  rebuild();
}

void TarvexDialogFooter::rebuild() {
  for (Gtk::Widget* child : get_children())
    remove(*child);
  const int width = windowWidth();
  iconOnlyApplied_ = ordered_.size() > 1 && width > 0 && isNarrowWindow(width);
  for (const auto& action : ordered_) {
    auto* button = Gtk::make_managed<FooterButton>(action);
    button->setIconOnly(width > 0 && footerActionIconOnly(action, ordered_.size(), width));
    pack_start(*button, Gtk::PACK_SHRINK);
  }
}

int TarvexDialogFooter::windowWidth() {
  if (RootOverlay* overlay = RootOverlay::of(*this))
    return overlay->get_allocated_width();
  return 0;
}

void TarvexDialogFooter::onAllocated(Gtk::Allocation&) {
  const int width = windowWidth();
  const bool iconOnly = ordered_.size() > 1 && isNarrowWindow(width);
  if (iconOnly == iconOnlyApplied_ || updateQueued_)
    return;
  // Not while the window is being laid out: the next idle re-lays it out.
  updateQueued_ = true;
  Glib::signal_idle().connect_once(sigc::mem_fun(*this, &TarvexDialogFooter::applyWindowWidth));
}

void TarvexDialogFooter::applyWindowWidth() {
  updateQueued_ = false;
  const int width = windowWidth();
  iconOnlyApplied_ = ordered_.size() > 1 && isNarrowWindow(width);
  std::size_t index = 0;
  for (Gtk::Widget* child : get_children()) {
    auto* button = dynamic_cast<FooterButton*>(child);
    if (button != nullptr && index < ordered_.size())
      button->setIconOnly(footerActionIconOnly(ordered_[index], ordered_.size(), width));
    ++index;
  }
}

}  // namespace tarvex
