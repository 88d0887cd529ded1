// SPDX-License-Identifier: MIT
#include "features/working_turns_history/turn_details_dialog.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/notebook.h>
#include <gtkmm/stack.h>

#include <algorithm>
#include <optional>
#include <string>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/dialogs/dialog_footer.h"
#include "features/common/dialogs/responsive_dialog.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/async_content.h"
#include "features/working_turns_history/turn_inventory_tab.h"
#include "features/working_turns_history/turn_movements_tab.h"
#include "features/working_turns_history/turn_sales_tab.h"
#include "features/working_turns_history/turn_summary_tab.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/working_turn/close_turn_report.h"
#include "presentation/working_turns_history/turn_summary.h"

namespace tarvex {
namespace {

// Shows one shift in a dialog that appears at once and changes shape as its data arrives. The
// static show builds the body, the footer and the frame, then lets the body follow two sources:
// the Z report and the shift's line. Each listener stores its result in face_ or line_ and calls
// refresh, which sets the visible face, footer, subtitle and size from those two fields. The tabs
// get only the container and the turn's id, and look after their own data.
Gtk::Widget* turnDetailsTabLabel(int icon, const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  label->pack_start(*Gtk::make_managed<IconGlyph>(icon, 16), Gtk::PACK_SHRINK);
  auto* words = Gtk::make_managed<Gtk::Label>(text);
  label->pack_start(*words, Gtk::PACK_SHRINK);
  // A notebook's tab labels are not reached by show_all on its parents, so the label shows its own
  // children here.
  label->show_all();
  return label;
}

// The dialog's body, by the Z report's state: a small loader (no buttons),
// the error, or the headline figures above the five tabs. The frame follows
// it: medium while loading or failed, large once loaded, with the shift's
// line as its subtitle when that has loaded too.
class TurnDetailsBody : public Gtk::Box {
 public:
  // All five tabs are built here, behind the loader, before the report is known. The two inventory
  // tabs already subscribe to their data in their constructors.
  TurnDetailsBody(ProviderContainer& container, const std::string& turnId, int height)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), container_(container), turnId_(turnId) {
    set_name("turn-details");
    const auto l10n = currentL10n();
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
    // Only the height is requested; -1 leaves the width to the frame.
    content->set_size_request(-1, height);
    faces_ = Gtk::make_managed<AsyncContent>(
        *content, AsyncContent::Options{.name = "turn-details",
                                        .errorTitle = std::string(l10n->sErrorCargandoDetalle()),
                                        .spinnerSize = 24,
                                        .compact = true});
    pack_start(*faces_, Gtk::PACK_EXPAND_WIDGET);
    show_all();
    // Has to follow show_all, because a GTK notebook does not switch to a page whose child is
    // hidden.
    tabs->set_current_page(0);  // the pages were hidden when appended
    if (auto* loader = faces_->get_child_by_name("loading")) loader->set_size_request(-1, 140);
  }

  /// Starts following the Z report and the shift's line, on `frame` and its `footer`.
  void follow(ResponsiveDialog& frame, Gtk::Widget& footer) {
    // Both pointers are borrowed and are set before any listener is registered, since refresh
    // dereferences them without a check.
    frame_ = &frame;
    footer_ = &footer;
    subscriptions_ += container_.listen(
        closeTurnReportProvider(turnId_),
        [this](const AsyncValue<ZReport>& report) {
          // A failure passes its error to the faces right here, as refresh does not have it.
          report.when([this](const ZReport&) { face_ = Face::loaded; },
                      [this](std::exception_ptr error) {
                        face_ = Face::failed;
                        faces_->showError(error);
                      },
                      [this] { face_ = Face::loading; });
          refresh();
        },
        {}, true);
    subscriptions_ += container_.listen(
        turnInfoProvider(turnId_),
        [this](const AsyncValue<std::optional<WorkingTurnWithUser>>& info) {
          const auto* value = info.valueOrNull();
          // Cleared first, so a line that is loading again, has failed or found no turn leaves no
          // old subtitle behind. The pointer is null when there is no value; the optional inside
          // it is empty when the value holds no turn.
          line_.reset();
          if (value != nullptr && *value) line_ = turnDetailsSubtitle(**value, *currentL10n());
          refresh();
        },
        {}, true);
  }

 private:
  // The state of the Z report alone. The shift's line has no face: if it fails, the dialog only
  // goes without a subtitle.
  enum class Face { loading, failed, loaded };

  // Derives everything from face_ and line_, so the two sources may arrive in either order. There
  // is no branch for the failed face because the listener has already shown the error.
  void refresh() {
    if (face_ == Face::loading) faces_->showLoading();
    if (face_ == Face::loaded) faces_->showContent();
    footer_->set_visible(face_ != Face::loading);
    // A line that arrives before the report waits in line_ and is put up by the refresh that the
    // report causes.
    frame_->setSubtitle(face_ == Face::loaded ? line_ : std::nullopt);
    frame_->setSize(face_ == Face::loaded ? DialogSize::large : DialogSize::medium);
  }

  ProviderContainer& container_;
  std::string turnId_;
  AsyncContent* faces_ = nullptr;
  ResponsiveDialog* frame_ = nullptr;
  Gtk::Widget* footer_ = nullptr;
  Face face_ = Face::loading;
  std::optional<std::string> line_;
  // Declared last and so destroyed first, while the fields its listeners write to are still alive.
  SubscriptionBag subscriptions_;
};

}  // namespace

void TurnDetailsDialog::show(Gtk::Widget& context, ProviderContainer& container, const std::string& turnId) {
  const auto l10n = currentL10n();
  const std::string title(l10n->sDetalleDelTurno());
  const int windowHeight = context.get_toplevel() != nullptr ? context.get_toplevel()->get_allocated_height() : 800;
  // At most 600 or three quarters of the window, less 120 for what surrounds the content. A window
  // of 900 gives min(600, 675) - 120 = 480; one of 400 gives 300 - 120 = 180, which the floor of
  // 240 below then raises.
  const int height = std::min(600, windowHeight * 3 / 4) - 120;
  // The builder captures the locals by reference, so it has to run before show returns. The dialog
  // yields no result, and its task is not awaited.
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<TurnDetailsBody>(container, turnId, std::max(height, 240));
    auto* footer = makeDialogFooter({TarvexDialogAction{.label = std::string(l10n->commonClose()),
                                                        .onPressed = [handle] { handle.close(); },
                                                        .kind = TarvexDialogActionKind::secondary,
                                                        .icon = IconCodes::close,
                                                        .name = "turn-details-close"}});
    auto* frame = Gtk::make_managed<ResponsiveDialog>(title, std::nullopt, *body, footer, DialogSize::medium, true);
    // Comes after the frame is built, because following the report resizes the frame and hides or
    // shows the footer.
    body->follow(*frame, *footer);
    return frame;
  });
}

}  // namespace tarvex
