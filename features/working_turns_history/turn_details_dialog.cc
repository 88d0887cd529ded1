// SPDX-License-Identifier: MIT
#include "features/working_turns_history/turn_details_dialog.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/notebook.h>
#include <gtkmm/stack.h>

#include <algorithm>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/dialogs/dialog_footer.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/async_content.h"
#include "features/common/theme/component_css.h"
#include "features/working_turns_history/turn_inventory_tab.h"
#include "features/working_turns_history/turn_movements_tab.h"
#include "features/working_turns_history/turn_sales_tab.h"
#include "features/working_turns_history/turn_summary_tab.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/working_turn/close_turn_report.h"
#include "presentation/working_turns_history/turn_summary.h"

namespace tarvex {
namespace {

const ComponentCss turnDetailsCss("turn_details_dialog", R"(
.turn-details-subtitle { font-family: "Poppins"; font-size: 13px; color: @on_surface_variant; }
)");

Gtk::Widget* turnDetailsTabLabel(int icon, const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  label->pack_start(*Gtk::make_managed<IconGlyph>(icon, 16), Gtk::PACK_SHRINK);
  auto* words = Gtk::make_managed<Gtk::Label>(text);
  label->pack_start(*words, Gtk::PACK_SHRINK);
  label->show_all();
  return label;
}

// The dialog's body: the shift line, then by the Z report's state a loader,
// the error, or the headline figures above the five tabs.
class TurnDetailsBody : public Gtk::Box {
 public:
  TurnDetailsBody(ProviderContainer& container, const std::string& turnId, int height)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12) {
    set_name("turn-details");
    const auto l10n = currentL10n();
    subtitle_ = Gtk::make_managed<Gtk::Label>();
    subtitle_->set_name("turn-details-subtitle");
    subtitle_->set_xalign(0);
    subtitle_->set_ellipsize(Pango::ELLIPSIZE_END);
    subtitle_->get_style_context()->add_class("turn-details-subtitle");
    subtitle_->set_no_show_all(true);
    pack_start(*subtitle_, Gtk::PACK_SHRINK);

    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    content->pack_start(*Gtk::make_managed<TurnHeroBar>(container, turnId), Gtk::PACK_SHRINK);
    auto* tabs = Gtk::make_managed<Gtk::Notebook>();
    tabs->set_name("turn-details-tabs");
    tabs->set_scrollable(true);
    tabs->append_page(*Gtk::make_managed<TurnSummaryTab>(container, turnId),
                      *turnDetailsTabLabel(IconCodes::dashboard, std::string(l10n->sResumen())));
    tabs->append_page(*Gtk::make_managed<TurnSalesTab>(container, turnId),
                      *turnDetailsTabLabel(IconCodes::pointOfSale, std::string(l10n->sVentas())));
    tabs->append_page(*Gtk::make_managed<TurnMovementsTab>(container, turnId),
                      *turnDetailsTabLabel(IconCodes::swapVert, std::string(l10n->sMovimientos())));
    tabs->append_page(*Gtk::make_managed<TurnInventoryTab>(container, turnId, InventorySnapshotType::initial),
                      *turnDetailsTabLabel(IconCodes::playArrow, std::string(l10n->sTabIpvInicial())));
    tabs->append_page(*Gtk::make_managed<TurnInventoryTab>(container, turnId, InventorySnapshotType::final_),
                      *turnDetailsTabLabel(IconCodes::lock, std::string(l10n->sTabIpvCierre())));
    content->pack_start(*tabs, Gtk::PACK_EXPAND_WIDGET);
    content->set_size_request(-1, height);
    faces_ = Gtk::make_managed<AsyncContent>(
        *content, AsyncContent::Options{.name = "turn-details", .errorTitle = std::string(l10n->sErrorCargandoDetalle())});
    pack_start(*faces_, Gtk::PACK_EXPAND_WIDGET);
    show_all();
    tabs->set_current_page(0);  // the pages were hidden when appended

    subscriptions_ += container.listen(
        closeTurnReportProvider(turnId),
        [this](const AsyncValue<ZReport>& report) {
          report.when([this](const ZReport&) { faces_->showContent(); },
                      [this](std::exception_ptr error) { faces_->showError(error); },
                      [this] { faces_->showLoading(); });
        },
        {}, true);
    subscriptions_ += container.listen(
        turnInfoProvider(turnId),
        [this](const AsyncValue<std::optional<WorkingTurnWithUser>>& info) {
          const auto* value = info.valueOrNull();
          if (value == nullptr || !*value) return subtitle_->hide();
          subtitle_->set_text(turnDetailsSubtitle(**value, *currentL10n()));
          subtitle_->show();
        },
        {}, true);
  }

 private:
  Gtk::Label* subtitle_ = nullptr;
  AsyncContent* faces_ = nullptr;
  SubscriptionBag subscriptions_;
};

}  // namespace

void TurnDetailsDialog::show(Gtk::Widget& context, ProviderContainer& container, const std::string& turnId) {
  const auto l10n = currentL10n();
  const std::string title(l10n->sDetalleDelTurno());
  const int windowHeight = context.get_toplevel() != nullptr ? context.get_toplevel()->get_allocated_height() : 800;
  const int height = std::min(600, windowHeight * 3 / 4) - 120;
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<TurnDetailsBody>(container, turnId, std::max(height, 240));
    auto* footer = makeDialogFooter({TarvexDialogAction{.label = std::string(l10n->commonClose()),
                                                        .onPressed = [handle] { handle.close(); },
                                                        .kind = TarvexDialogActionKind::secondary,
                                                        .icon = IconCodes::close,
                                                        .name = "turn-details-close"}});
    return makeResponsiveDialog(title, std::nullopt, *body, footer, DialogSize::extraLarge, true);
  });
}

}  // namespace tarvex
