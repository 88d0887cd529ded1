// SPDX-License-Identifier: MIT
#include "features/common/clipboard/copyable_id.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "core/utils/uuid.h"
#include "features/common/clipboard/app_clipboard.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Shows an id with a leading "#" beside a button that copies the id without it. A click runs
// copy(), which starts the coroutine in scope_; that writes to the application clipboard, waits
// for the write, then reports success if the widget is still mounted.
const ComponentCss copyableIdCss("copyable-id", R"(
label.copyable-id-text { font-feature-settings: "tnum"; color: @on_surface; }
button.copyable-id-copy { min-width: 22px; min-height: 22px; padding: 2px; border: none; border-radius: 6px;
  background-image: none; background-color: transparent; box-shadow: none; color: @on_surface_variant; }
button.copyable-id-copy:hover { background-color: alpha(@on_surface, 0.08); }
)");

}  // namespace

CopyableId::CopyableId(std::string id, Shown shown) : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 4), id_(std::move(id)) {
  set_name("copyable-id");
  // Uses id_, not the parameter, which the initializer list has already moved from.
  auto* text = Gtk::make_managed<Gtk::Label>("#" + (shown == Shown::whole ? id_ : shortIdText(id_)));
  if (shown == Shown::distinguishing) text->set_tooltip_text("#" + id_);
  text->set_name("copyable-id-text");
  text->get_style_context()->add_class("body-medium");
  text->get_style_context()->add_class("copyable-id-text");
  // In a narrow row the text is cut at its end instead of wrapping or pushing the button out.
  text->set_ellipsize(Pango::ELLIPSIZE_END);
  text->set_single_line_mode(true);
  text->set_xalign(0);
  pack_start(*text, Gtk::PACK_SHRINK);
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name("copyable-id-copy");
  button->get_style_context()->add_class("copyable-id-copy");
  button->set_tooltip_text(std::string(currentL10n()->commonCopyId()));
  // The button holds only a glyph, so it has no text of its own to be named by.
  setAccessibleName(*button, std::string(currentL10n()->commonCopyId()));
  button->set_valign(Gtk::ALIGN_CENTER);
  button->add(*Gtk::make_managed<IconGlyph>(IconCodes::copy, 14));
  button->signal_clicked().connect([this] { copy(); });
  pack_start(*button, Gtk::PACK_SHRINK);
  show_all_children();
}

CopyableId::~CopyableId() = default;

void CopyableId::copy() { scope_.spawn(copyToClipboard()); }

Task<void> CopyableId::copyToClipboard() {
  // Made before the wait, while the widget surely exists; afterwards it is asked for the widget,
  // as this may be gone by then.
  const WidgetLiveness liveness(*this);
  // setText takes its string by value, so id_ is copied and stays intact for the next click.
  auto writing = appClipboard()->setText(id_);
  co_await std::move(writing);
  if (Gtk::Widget* mounted = liveness.mounted())
    showTarvexSnackbar(*mounted, std::string(currentL10n()->commonIdCopied()), SnackbarVariant::success);
}

}  // namespace tarvex
