// SPDX-License-Identifier: MIT
#include "features/update/update_download_banner.h"

#include <gtkmm.h>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/layout/buttons.h"
#include "features/update/update_watch.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/clear_children.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/text_style.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/update/update_texts.h"

namespace tarvex {
namespace {

// Shows a running download as a strip that is rebuilt from each UpdateState and is absent
// otherwise. The states come through watchUpdateAtIdle(), so the close and cancel buttons are not
// removed during their own click. Neither button changes a widget directly: each calls the
// notifier, and the strip goes when a state that no longer calls for it is rendered.
const ComponentCss updateBannerCss("update-banner", R"(
.tarvex-update-banner { background-color: @primary_container; color: @on_primary_container; padding: 8px 16px;
  box-shadow: 0 -1px 3px alpha(black, 0.2); }
.tarvex-update-banner-icon { color: @primary; }
.tarvex-update-banner progressbar trough, .tarvex-update-banner progressbar progress { min-height: 3px; }
)");

}  // namespace

UpdateDownloadBanner::UpdateDownloadBanner(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container) {
  set_name("update-download-banner");
  watch_ = watchUpdateAtIdle(*this, container_, [this](const UpdateState& state) { render(state); });
}

// Ends the liveness that guards a queued idle render before the members that render() uses are
// destroyed.
UpdateDownloadBanner::~UpdateDownloadBanner() { WidgetLiveness(*this).end(); }

// Clearing comes before the status check, so leaving early is what empties the banner: a state
// that is not downloading, or is dismissed, removes the old strip and adds nothing.
void UpdateDownloadBanner::render(const UpdateState& state) {
  clearChildren(*this);
  if (state.status != UpdateStatus::downloading || state.bannerDismissed) return;
  const auto l10n = currentL10n();
  // The click handlers below keep this shared pointer, so they need neither this nor the
  // container.
  std::shared_ptr<UpdateNotifier> updates = container_.read(updateProvider.notifier());
  auto* strip = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  strip->set_name("update-banner-strip");
  strip->get_style_context()->add_class("tarvex-update-banner");
  auto* icon = Gtk::make_managed<IconGlyph>(0xF41A, 22);
  icon->get_style_context()->add_class("tarvex-update-banner-icon");
  strip->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  column->set_valign(Gtk::ALIGN_CENTER);
  auto* text = Gtk::make_managed<Gtk::Label>(updateBannerText(*l10n, state.progress));
  text->set_name("update-banner-text");
  text->set_xalign(0);
  applyTextStyle(*text, TextStyle::labelLarge);
  column->pack_start(*text, Gtk::PACK_SHRINK);
  auto* bar = Gtk::make_managed<Gtk::ProgressBar>();
  bar->set_name("update-banner-progress");
  // At 0 the bar pulses, one step per render; at 0.42 it is filled to 42%.
  if (state.progress > 0)
    bar->set_fraction(state.progress);
  else
    bar->pulse();
  column->pack_start(*bar, Gtk::PACK_SHRINK);
  strip->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  auto* close = flatIconButton(IconCodes::close, "update-banner-close", std::string(l10n->commonCloseBanner()));
  close->signal_clicked().connect([updates] { updates->dismissBanner(); });
  strip->pack_start(*close, Gtk::PACK_SHRINK);
  auto* cancel = Gtk::make_managed<Gtk::Button>(std::string(l10n->commonCancel()));
  cancel->set_name("update-banner-cancel");
  cancel->set_relief(Gtk::RELIEF_NONE);
  cancel->set_valign(Gtk::ALIGN_CENTER);
  // Cancelling is a task, so it is spawned; dismissBanner() above is a plain call.
  cancel->signal_clicked().connect([updates] { spawn(updates->cancelDownload()); });
  strip->pack_start(*cancel, Gtk::PACK_SHRINK);
  pack_start(*strip, Gtk::PACK_SHRINK);
  show_all_children();
}

}  // namespace tarvex
