// SPDX-License-Identifier: MIT
#include "features/purchases/purchase_detail_dialog.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include <map>
#include <memory>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/providers/auth_provider.h"
#include "features/common/clipboard/copyable_id.h"
#include "features/common/currency/currency_text.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/kit/async_content.h"
#include "features/common/kpi/detail_cells.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "features/purchases/purchase_actions.h"
#include "features/purchases/purchase_dialog.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/purchases/purchase_draft.h"
#include "presentation/purchases/purchases_filter.h"
#include "repositories/purchases/purchase_repository_provider.h"

namespace tarvex {
namespace {

// Shows one recorded purchase in a dialog that opens at once and fills in when its data arrives.
// The body starts load() from its constructor, and load() ends in an error view, a not-found view,
// or the details with a footer for administrators. The footer box is created empty and handed to
// the dialog early, then filled after loading. Deleting asks for confirmation over this dialog,
// whereas editing closes it first and opens the purchase dialog over the screen behind.
const ComponentCss purchaseDetailCss("purchase_detail_dialog", R"(
.purchase-detail-heading { font-weight: 700; color: @on_surface; }
.purchase-detail-item { border-bottom: 1px solid @outline_variant; padding: 6px 0; }
.purchase-detail-name { font-weight: 600; color: @on_surface; }
.purchase-detail-muted { color: @on_surface_variant; font-size: 12px; }
.purchase-detail-bold { font-weight: 700; }
)");

// Keeps the loaded purchase and names for as long as the dialog is open, so that edit() can pass
// them on without reading again.
class PurchaseDetailBody : public Gtk::Box {
 public:
  PurchaseDetailBody(ProviderContainer& container, std::string purchaseId, DialogHandle<bool> dialog,
                     WidgetLiveness screen)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
        container_(container),
        screen_(std::move(screen)),
        purchaseId_(std::move(purchaseId)),
        dialog_(std::move(dialog)) {
    set_name("purchase-detail");
    // Made here although the data is not there yet, because the dialog takes footer() when it is
    // assembled, before load() has finished.
    footer_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    details_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    faces_ = Gtk::make_managed<AsyncContent>(
        *details_, AsyncContent::Options{.name = "purchase-detail",
                                         .errorTitle = std::string(currentL10n()->sErrorCargandoDetalle())});
    pack_start(*faces_, Gtk::PACK_EXPAND_WIDGET);
    // Started last, since load() uses faces_ and details_ and may run up to its first suspension
    // right away.
    scope_.spawn(load());
  }

  // The box is not a child of this body: the dialog places it in its own footer area, while
  // renderFooter() goes on filling it through footer_.
  Gtk::Widget& footer() { return *footer_; }

 private:
  // Reads the purchase and then the names its lines need, and picks one of three views. Errors are
  // collected first and shown after the liveness check, so there is one place that decides whether
  // the widgets may be touched.
  Task<void> load() {
    WidgetLiveness liveness(*this);
    std::exception_ptr error;
    try {
      auto reading = container_.read(purchaseRepositoryProvider)->getPurchaseWithItems(purchaseId_);
      stored_ = co_await std::move(reading);
      if (stored_) {
        auto naming = readInventoryNames(container_);
        names_ = co_await std::move(naming);
      }
    } catch (const OperationCancelled&) {
      // Cancellation is not a failure to show. Caught by the handler below, it would appear as a
      // loading error.
      throw;
    } catch (...) {
      error = std::current_exception();
      // The purchase may have been read before the names failed. Dropping it keeps stored_ from
      // holding a purchase whose details were never shown.
      stored_.reset();
    }
    // The dialog can be closed during either read, and all that follows works on its widgets.
    if (!liveness.alive()) co_return;
    if (error) {
      faces_->showError(error);
      co_return;
    }
    if (!stored_) {
      faces_->showEmpty(*Gtk::make_managed<EmptyInfo>(
          EmptyInfo::Options{.icon = IconCodes::searchOff, .text = std::string(currentL10n()->sCompraNoEncontrada())}));
      co_return;
    }
    render();
    renderFooter();
    faces_->showContent();
  }

  // Appends to details_ without clearing it, so it must run only once per body; load() is spawned
  // just once, from the constructor. It requires stored_ to hold a value.
  void render() {
    const auto l10n = currentL10n();
    const Purchase& purchase = stored_->purchase;
    std::vector<Gtk::Widget*> cells;
    cells.push_back(Gtk::make_managed<DetailCell>(DetailCell::Options{
        .icon = IconCodes::localOffer, .label = "ID", .valueWidget = Gtk::make_managed<CopyableId>(purchase.id)}));
    cells.push_back(Gtk::make_managed<DetailCell>(DetailCell::Options{
        .icon = IconCodes::dateRange, .label = std::string(l10n->sFecha()), .value = formatListMoment(purchase.createdAt)}));
    // Without notes the grid has two cells instead of three. Notes that are present but empty
    // still get their cell.
    if (purchase.notes) {
      cells.push_back(Gtk::make_managed<DetailCell>(
          DetailCell::Options{.icon = IconCodes::description, .label = std::string(l10n->sNotas()), .value = purchase.notes}));
    }
    details_->pack_start(*Gtk::make_managed<DetailGrid>(cells), Gtk::PACK_SHRINK);
    auto* heading = Gtk::make_managed<Gtk::Label>(l10n->sItemsArg0(std::to_string(stored_->items.size())));
    heading->set_name("purchase-detail-items");
    heading->set_xalign(0);
    heading->get_style_context()->add_class("purchase-detail-heading");
    details_->pack_start(*heading, Gtk::PACK_SHRINK);
    for (std::size_t i = 0; i < stored_->items.size(); ++i) {
      const PurchaseItem& item = stored_->items[i];
      // The position makes the widget names distinct: the first line gives purchase-detail-item-0,
      // with purchase-detail-item-0-name and purchase-detail-item-0-total inside it.
      const std::string name = "purchase-detail-item-" + std::to_string(i);
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      row->set_name(name);
      row->get_style_context()->add_class("purchase-detail-item");
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      // Both ids are passed because a line can refer to an ingredient or a product; names_ covers
      // the two in one map.
      auto* title = Gtk::make_managed<Gtk::Label>(purchaseLineName(*l10n, item.ingredientId, item.productId, names_));
      title->set_name(name + "-name");
      title->set_xalign(0);
      title->get_style_context()->add_class("purchase-detail-name");
      texts->pack_start(*title, Gtk::PACK_SHRINK);
      auto* detail = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
      auto* times = Gtk::make_managed<Gtk::Label>(quantityTimesText(*l10n, item.quantity));
      times->get_style_context()->add_class("purchase-detail-muted");
      detail->pack_start(*times, Gtk::PACK_SHRINK);
      detail->pack_start(*Gtk::make_managed<CurrencyText>(container_, item.unitaryPriceBuy,
                                                          CurrencyText::Options{.prefix = "$"}),
                         Gtk::PACK_SHRINK);
      texts->pack_start(*detail, Gtk::PACK_SHRINK);
      row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
      // The line total is the stored one, not quantity times price worked out here, so it shows
      // what was recorded.
      auto* total = Gtk::make_managed<CurrencyText>(
          container_, item.total, CurrencyText::Options{.prefix = "$", .textClass = std::string("label-large")});
      total->set_name(name + "-total");
      row->pack_start(*total, Gtk::PACK_SHRINK);
      details_->pack_start(*row, Gtk::PACK_SHRINK);
    }
    details_->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    auto* sum = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    sum->set_halign(Gtk::ALIGN_END);
    auto* label = Gtk::make_managed<Gtk::Label>(std::string(l10n->sTotal2()));
    label->get_style_context()->add_class("purchase-detail-bold");
    sum->pack_start(*label, Gtk::PACK_SHRINK);
    // Likewise taken from the purchase itself rather than added up from the rows above.
    auto* total = Gtk::make_managed<CurrencyText>(
        container_, purchase.total, CurrencyText::Options{.prefix = "$", .textClass = std::string("title-medium")});
    total->set_name("purchase-detail-total");
    sum->pack_start(*total, Gtk::PACK_SHRINK);
    details_->pack_start(*sum, Gtk::PACK_SHRINK);
    details_->show_all();
  }

  void renderFooter() {
    // The user is read once, after loading. A change of role while the dialog is open does not
    // alter the buttons, and for anyone but an administrator the footer stays empty.
    const std::optional<UserViewModel> user = container_.read(authProvider);
    if (!user || user->role != UserRole::admin) return;
    const auto l10n = currentL10n();
    footer_->pack_start(
        *makeDialogFooter({TarvexDialogAction{.label = std::string(l10n->commonDelete()),
                                              .onPressed = [this] {
                                                // The confirmation opens over this body, which stays
                                                // open meanwhile, unlike in edit().
                                                confirmDeletePurchase(*this, container_, purchaseId_);
                                              },
                                              .kind = TarvexDialogActionKind::destructive,
                                              .icon = IconCodes::deleteOutline,
                                              .name = "purchase-detail-delete"},
                           TarvexDialogAction{.label = std::string(l10n->commonEdit()),
                                              .onPressed = [this] { edit(); },
                                              .kind = TarvexDialogActionKind::primary,
                                              .icon = IconCodes::edit,
                                              .name = "purchase-detail-edit"}}),
        Gtk::PACK_SHRINK);
    footer_->show_all();
  }

  // Reachable only from the footer, which is filled after a successful load, so stored_ has a
  // value here.
  void edit() {
    // Copied before the dialog closes, because closing can destroy this body together with stored_
    // and names_.
    PurchaseCorrection correction{stored_->purchase, stored_->items, names_};
    ProviderContainer* container = &container_;
    WidgetLiveness screen = screen_;
    dialog_.close();
    // Over the screen, once this dialog is gone.
    Glib::signal_idle().connect_once([screen, container, correction] {
      if (Gtk::Widget* mounted = screen.mounted()) showPurchaseDialog(*mounted, *container, correction);
    });
  }

  ProviderContainer& container_;
  // Tracks the widget the detail was opened from, not this body; it is what the purchase dialog is
  // opened over after this one closes.
  WidgetLiveness screen_;
  std::string purchaseId_;
  DialogHandle<bool> dialog_;
  // Empty until load() has found the purchase, and emptied again if loading fails.
  std::optional<PurchaseWithItems> stored_;
  std::map<std::string, std::string> names_;
  Gtk::Box* details_ = nullptr;
  AsyncContent* faces_ = nullptr;
  Gtk::Box* footer_ = nullptr;
  // Declared last so that it is destroyed first, before the members that load() works on.
  AsyncScope scope_;
};

}  // namespace

void showPurchaseDetailDialog(Gtk::Widget& context, ProviderContainer& container, std::string purchaseId) {
  const auto l10n = currentL10n();
  // The builder borrows locals by reference and moves purchaseId out, so it has to run once and
  // before this function returns.
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    // Liveness is taken from `context`, the screen behind, because the body itself does not
    // survive until the purchase dialog opens.
    auto* body = Gtk::make_managed<PurchaseDetailBody>(container, std::move(purchaseId), handle, WidgetLiveness(context));
    return makeResponsiveDialog(std::string(l10n->sDetalleDeCompra()),
                                std::string(l10n->sInformacionDeLaCompraYSusArticulos()), *body, &body->footer(),
                                DialogSize::large, true);
  });
}

}  // namespace tarvex
