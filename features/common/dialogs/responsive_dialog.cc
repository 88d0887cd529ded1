// SPDX-License-Identifier: MIT
#include "features/common/dialogs/responsive_dialog.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>

#include "core/l10n/app_localizations.h"
#include "features/common/forms/closable_route.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/theme/component_css.h"
#include "presentation/dialogs/dialog_geometry.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Assembles a dialog's card once, in the constructor, as an overlay: a column of header, scrolling
// body and optional footer is the main child, and the close button floats above it. Pointers kept
// to the card, title and subtitle let setSize and setSubtitle alter the finished dialog in place.
// placeIn measures the widget for a window size and returns a centred rectangle, so a new size
// class takes effect when it is asked again. The class names in this style sheet must match what
// sizeClass returns.
const ComponentCss responsiveDialogCss("responsive-dialog", R"(
.tarvex-dialog-card {
  background-color: @text_inverted;
  border: 1px solid @border_primary;
  box-shadow: 0 10px 20px alpha(@shadow_soft, 0.1);
}
.tarvex-dialog-card.small { border-radius: 12px; }
.tarvex-dialog-card.medium { border-radius: 16px; }
.tarvex-dialog-card.large { border-radius: 20px; }
.tarvex-dialog-card.extra-large { border-radius: 24px; }
.tarvex-dialog-title { font-weight: 600; color: @text_primary; }
.tarvex-dialog-title.small { font-size: 18px; }
.tarvex-dialog-title.medium { font-size: 20px; }
.tarvex-dialog-title.large { font-size: 22px; }
.tarvex-dialog-title.extra-large { font-size: 24px; }
.tarvex-dialog-subtitle { font-size: 14px; color: @text_secondary; }
.tarvex-dialog-close { min-width: 32px; min-height: 32px; padding: 0; border-radius: 8px; color: @text_primary; }
)");

const char* sizeClass(DialogSize size) {
  switch (size) {
    case DialogSize::small:
      return "small";
    case DialogSize::medium:
      return "medium";
    case DialogSize::large:
      return "large";
    case DialogSize::extraLarge:
      return "extra-large";
  }
  // A value outside the four cases falls back to medium, so callers never get a null class name.
  return "medium";
}

// A scrolling body whose natural height is its content's at the width it
// gets, so a wrapped text is not cut short when the card is narrower than the
// text would like; taller content than the window allows scrolls.
class DialogBodyScroll : public Gtk::ScrolledWindow {
 protected:
  // Makes GTK ask for a height at a known width; otherwise the height of wrapped text would not
  // follow the width the card gives it.
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    Gtk::ScrolledWindow::get_preferred_height_for_width_vfunc(width, minimum, natural);
    // GTK wraps a body that cannot scroll by itself in a viewport, so this may be that viewport
    // rather than the widget passed to add.
    const Gtk::Widget* content = get_child();
    if (content == nullptr)
      return;
    int contentMinimum = 0;
    int contentNatural = 0;
    content->get_preferred_height_for_width(width, contentMinimum, contentNatural);
    // The scrolled window's own minimum stays the floor, as GTK needs a natural size no smaller
    // than the minimum: with a minimum of 50, content of 30 gives 50 and content of 400 gives 400.
    natural = std::max(minimum, contentNatural);
  }
};

void setMargins(Gtk::Widget& widget, int left, int top, int right, int bottom) {
  widget.set_margin_start(left);
  widget.set_margin_top(top);
  widget.set_margin_end(right);
  widget.set_margin_bottom(bottom);
}

}  // namespace

ResponsiveDialog::ResponsiveDialog(const std::string& title, const std::optional<std::string>& subtitle,
                                   Gtk::Widget& body, Gtk::Widget* footer, DialogSize size, bool showCloseButton)
    : size_(size) {
  auto& column = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto& header = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto& titleLabel = *Gtk::make_managed<Gtk::Label>();
  auto& bodyScroll = *Gtk::make_managed<DialogBodyScroll>();
  card_ = &column;
  title_ = &titleLabel;
  set_name("dialog-frame");
  column.set_name("dialog-card");
  column.get_style_context()->add_class("tarvex-dialog-card");
  column.get_style_context()->add_class(sizeClass(size));

  setMargins(header, 24, 24, 24, 16);
  titleLabel.set_name("dialog-title");
  titleLabel.get_style_context()->add_class("tarvex-dialog-title");
  titleLabel.get_style_context()->add_class(sizeClass(size));
  titleLabel.set_text(title);
  titleLabel.set_xalign(0);
  titleLabel.set_line_wrap(true);
  titleLabel.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  titleLabel.set_max_width_chars(1);  // wraps at the card's width instead of widening it
  if (showCloseButton)
    titleLabel.set_margin_end(24);  // clear of the close button
  header.pack_start(titleLabel, Gtk::PACK_SHRINK);
  if (title.empty()) {  // no title line; the header's inset stays
    // Without this flag the show_all that ends the constructor would bring the empty title back.
    titleLabel.set_no_show_all(true);
    titleLabel.hide();
  }
  subtitle_ = Gtk::make_managed<Gtk::Label>();
  subtitle_->set_name("dialog-subtitle");
  subtitle_->get_style_context()->add_class("tarvex-dialog-subtitle");
  subtitle_->set_xalign(0);
  subtitle_->set_line_wrap(true);
  subtitle_->set_max_width_chars(1);
  subtitle_->set_margin_top(4);
  // Shields the label from show_all, so that setSubtitle alone decides whether it is visible.
  subtitle_->set_no_show_all(true);
  header.pack_start(*subtitle_, Gtk::PACK_SHRINK);
  setSubtitle(subtitle);
  column.pack_start(header, Gtk::PACK_SHRINK);

  bodyScroll.set_name("dialog-body");
  // With no horizontal scrolling the body must fit the card's width, which is what makes its text
  // wrap; the vertical bar appears only when the content is taller than its room.
  bodyScroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  bodyScroll.set_propagate_natural_height(true);
  bodyScroll.set_propagate_natural_width(true);
  // The last part of the card supplies the 24 pixel inset at the bottom: the body when there is no
  // footer, otherwise the footer area, with 16 left between them.
  setMargins(bodyScroll, 24, 16, 24, footer != nullptr ? 16 : 24);
  bodyScroll.add(body);
  column.pack_start(bodyScroll, Gtk::PACK_EXPAND_WIDGET);

  if (footer != nullptr) {
    auto& footerArea = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    footerArea.set_name("dialog-footer-area");
    setMargins(footerArea, 24, 0, 24, 24);
    footerArea.pack_start(*footer, Gtk::PACK_SHRINK);
    column.pack_start(footerArea, Gtk::PACK_SHRINK);
  }
  add(column);

  if (showCloseButton) {
    auto& closeButton = *Gtk::make_managed<Gtk::Button>();
    closeButton.set_name("dialog-close");
    closeButton.set_relief(Gtk::RELIEF_NONE);
    closeButton.get_style_context()->add_class("tarvex-dialog-close");
    closeButton.set_tooltip_text(std::string(currentL10n()->commonClose()));
    setAccessibleName(closeButton, std::string(currentL10n()->commonClose()));
    closeButton.add(*Gtk::make_managed<IconGlyph>(IconCodes::close, 20));
    closeButton.set_halign(Gtk::ALIGN_END);
    closeButton.set_valign(Gtk::ALIGN_START);
    closeButton.set_margin_top(16);
    closeButton.set_margin_end(16);
    closeButton.signal_clicked().connect(sigc::mem_fun(*this, &ResponsiveDialog::onClosePressed));
    // An overlay child takes no room in the column, which is why the title keeps its own end
    // margin to stay out from under the button.
    add_overlay(closeButton);
  }
  show_all();
}

// Settles the width first and then measures the height for exactly that width, since wrapped text
// grows taller as the card narrows.
Gdk::Rectangle ResponsiveDialog::placeIn(int windowWidth, int windowHeight) {
  const DialogFrame frame = dialogFrame(windowWidth, windowHeight, size_);
  int minimum = 0;
  int natural = 0;
  get_preferred_width(minimum, natural);
  const int width = frame.widthFor(natural);
  get_preferred_height_for_width(width, minimum, natural);
  // The frame's maximum caps the natural height, but the minimum may exceed that cap as far as the
  // window's height. With a natural height of 900, a maximum of 700 and a window of 800, a minimum
  // of 200 gives 700 and a minimum of 750 gives 750.
  const int height = std::max(std::min(natural, frame.maxHeight), std::min(minimum, windowHeight));
  return Gdk::Rectangle((windowWidth - width) / 2, (windowHeight - height) / 2, width, height);
}

void ResponsiveDialog::setSize(DialogSize size) {
  if (size == size_) return;
  for (Gtk::Widget* widget : {card_, title_}) {
    // Here size_ still holds the old size and names the class to remove, so it may be updated only
    // after this loop; otherwise the old class would stay beside the new one.
    widget->get_style_context()->remove_class(sizeClass(size_));
    widget->get_style_context()->add_class(sizeClass(size));
  }
  size_ = size;
  queue_resize();  // the layer asks placeIn again
}

// An absent subtitle hides the line and leaves its old text in the label, while an empty string
// still counts as a subtitle and is shown.
void ResponsiveDialog::setSubtitle(const std::optional<std::string>& subtitle) {
  if (!subtitle) {
    subtitle_->hide();
    return;
  }
  subtitle_->set_text(*subtitle);
  subtitle_->show();
}

// Looks up the enclosing route at each press and only asks it to close, so a guard on the route
// can still step in. Outside a route the press does nothing.
void ResponsiveDialog::onClosePressed() {
  if (auto route = ClosableRoute::enclosing(*this))
    route->requestClose();
}

}  // namespace tarvex
