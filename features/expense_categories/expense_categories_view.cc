// SPDX-License-Identifier: MIT
#include "features/expense_categories/expense_categories_view.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/card_list_parts.h"
#include "features/common/layout/buttons.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "features/expense_categories/expense_category_widgets.h"
#include "presentation/expense_categories/expense_categories_state.h"
#include "presentation/expenses/expenses_state.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/icons/icon_codes.h"
#include "network/sync/command_result.h"
#include "repositories/expense_categories/expense_category_repository_provider.h"

namespace tarvex {
namespace {

// Lists the expense categories as cards next to a summary of counts and totals. Category updates
// reach render(), which picks the loading, error, empty or filled state; expense updates are
// stored in expenses_ and redraw only the summary. Both paths meet in renderSummary(), which works
// from the latest of each. Size changes are handled apart from the data: on_size_allocate() queues
// layOut(), which rearranges the same two scrollers. Deleting does not touch the list directly, as
// cards are rebuilt only by render().
const ComponentCss expenseCategoriesCss("expense-categories", R"(
.expense-categories-summary-heading { color: @text_primary; font-weight: 700; font-size: 12px; }
)");

// Inclusive: a view 1024 wide gets the side-by-side layout, one of 1023 the stacked one.
constexpr int kExpenseCategoriesWideFrom = 1024;


std::string expenseCategoriesMoney(double value) { return "$" + CurrencyFormatter::formatPrice(value); }

// Takes its parameters by value, because they must live in the coroutine frame across the wait,
// after the click handler has returned.
Task<void> deleteExpenseCategoryAndClose(ProviderContainer* container, std::string id, DialogHandle<bool> dialog) {
  auto removing = container->read(expenseCategoryRepositoryProvider)->deleteById(std::move(id));
  // A failed result becomes an exception here, so the close below is reached only after a
  // successful delete.
  throwIfFailed(co_await std::move(removing));
  dialog.close();
}

}  // namespace

ExpenseCategoriesView::ExpenseCategoriesView(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container) {
  set_name("expense-categories");
  const auto l10n = currentL10n();
  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  auto* empty = Gtk::make_managed<EmptyState>(
      EmptyState::Options{.icon = 0xEE33,
                          .title = std::string(l10n->sNoHayCategoriasDeGastos()),
                          .message = std::string(l10n->sCreaCategoriasParaClasificarTusGastos())});
  scroller_ = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  content_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  content_->set_margin_start(16);
  content_->set_margin_end(16);
  content_->set_margin_top(16);
  content_->set_margin_bottom(96);
  list_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  list_->set_name("expense-categories-list");
  list_->set_hexpand(true);
  list_->set_valign(Gtk::ALIGN_START);
  summary_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  summary_->set_name("expense-categories-summary");
  summary_->get_style_context()->add_class("list-summary");
  summary_->set_valign(Gtk::ALIGN_START);
  // Each in a scroller of its own: side by side each scrolls by itself; one
  // above the other the page scrolls and the list keeps a box of its own.
  summaryScroller_ = Gtk::make_managed<Gtk::ScrolledWindow>();
  summaryScroller_->set_name("expense-categories-summary-scroll");
  summaryScroller_->add(*summary_);
  listScroller_ = Gtk::make_managed<Gtk::ScrolledWindow>();
  listScroller_->set_name("expense-categories-list-scroll");
  listScroller_->add(*list_);
  // Summary first and list second is the narrow order; layOut() moves the list to the front when
  // wide.
  content_->pack_start(*summaryScroller_, Gtk::PACK_SHRINK);
  content_->pack_start(*listScroller_, Gtk::PACK_SHRINK);
  scroller_->add(*content_);
  layOut(false);
  states_ = Gtk::make_managed<AsyncContent>(
      *scroller_, AsyncContent::Options{.name = "expense-categories",
                                       .errorTitle = std::string(l10n->sErrorAlCargarCategorias()),
                                       .empty = empty});
  overlay->add(*states_);
  addCornerButton(*overlay, IconCodes::add, std::string(l10n->sNuevaCategoria()), "expense_categories_create",
                  [this] { showExpenseCategoryFormDialog(*this, container_); });
  pack_start(*overlay, Gtk::PACK_EXPAND_WIDGET);
  show_all();

  // Subscribed last, because the callbacks use states_, list_ and summary_, which must exist by
  // then.
  subscriptions_ += watchExpenseCategories(container_, categories_, [this] { render(); });
  subscriptions_ += container_.listen(
      expensesStreamProvider,
      [this](const AsyncValue<std::vector<Expense>>& expenses) {
        // An update without a value is skipped, so the summary keeps the figures from the last
        // expenses received.
        if (!expenses.hasValue()) return;
        expenses_ = expenses.value();
        renderSummary();
      },
      {}, true);
}

// Ends the liveness that the queued layOut() calls are bound to through whileAlive.
ExpenseCategoriesView::~ExpenseCategoriesView() { WidgetLiveness(*this).end(); }

void ExpenseCategoriesView::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const bool wide = allocation.get_width() >= kExpenseCategoriesWideFrom;
  // The window's height and not the view's own, since the narrow list box is sized as a share of
  // the window.
  const int windowHeight = get_toplevel()->get_allocated_height();
  // Height counts only when narrow. A window growing from 800 to 900 high is laid out again if
  // narrow and left alone if wide.
  if (wide_ == wide && (wide || windowHeight == laidOutHeight_)) return;
  // Both values are stored before the idle call runs, so further allocations of the same size
  // queue nothing more.
  wide_ = wide;
  laidOutHeight_ = windowHeight;
  // Put off until allocation is over, because layOut() changes size requests. The mode is captured
  // now, while the height is read from laidOutHeight_ when the call runs.
  Glib::signal_idle().connect_once(whileAlive(*this, [this, wide] { layOut(wide); }));
}

// Wide: the list beside a 300-wide summary, each scrolling by itself; narrow:
// the summary above the list's box of 0.6 of the window's height, the page scrolling.
void ExpenseCategoriesView::layOut(bool wide) {
  content_->set_orientation(wide ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL);
  // Position 0 puts the list left of the summary, position 1 puts it below.
  content_->reorder_child(*listScroller_, wide ? 0 : 1);
  // Only one level scrolls the summary: the page when narrow, the summary's own scroller when
  // wide. That is why the next line sets the opposite policy.
  scroller_->set_policy(Gtk::POLICY_NEVER, wide ? Gtk::POLICY_NEVER : Gtk::POLICY_AUTOMATIC);
  summaryScroller_->set_policy(Gtk::POLICY_NEVER, wide ? Gtk::POLICY_AUTOMATIC : Gtk::POLICY_NEVER);
  // A width of -1 removes the fixed 300 again, so the stacked summary can use the full width.
  summaryScroller_->set_size_request(wide ? 300 : -1, -1);
  listScroller_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // Truncated to whole pixels: a window 801 high gives 480.6, hence 480. When wide, -1 lifts the
  // minimum.
  listScroller_->set_min_content_height(wide ? -1 : static_cast<int>(laidOutHeight_ * 0.6));
  // Beside the summary the list takes all the spare width; stacked, it claims no spare height
  // beyond its box.
  content_->child_property_expand(*listScroller_) = wide;
}

// Loading and error are ruled out first, so value() is read only when neither holds. The early
// returns leave the old cards in place; they are cleared on the next filled update.
void ExpenseCategoriesView::render() {
  if (categories_.isLoading()) {
    states_->showLoading();
    return;
  }
  if (categories_.hasError()) {
    states_->showError(categories_.error());
    return;
  }
  if (categories_.value().empty()) {
    states_->showEmpty();
    return;
  }
  // The cards are rebuilt from scratch on each filled update, so no handler keeps showing an
  // outdated category.
  clearChildren(*list_);
  for (const ExpenseCategory& category : categories_.value()) list_->pack_start(*makeCard(category), Gtk::PACK_SHRINK);
  list_->show_all();
  renderSummary();
  // Comes last, so the content is switched to only once the cards and the summary are filled.
  states_->showContent();
}

// Runs on category and on expense updates alike, so it clears everything and starts over instead
// of patching rows.
void ExpenseCategoriesView::renderSummary() {
  const auto l10n = currentL10n();
  clearChildren(*summary_);
  // Expenses can arrive before the categories do; the count is then 0 instead of a read of a value
  // that is not there.
  const ExpenseCategoriesSummary figures =
      expenseCategoriesSummary(categories_.hasValue() ? categories_.value().size() : 0, expenses_);
  summary_->pack_start(*cardListLabel(std::string(l10n->sResumen()), "list-summary-title"), Gtk::PACK_SHRINK);
  addSummaryRow(*summary_, IconCodes::category, std::string(l10n->sCategoria()), std::to_string(figures.categories),
                "expense-categories-summary-count");
  addSummaryRow(*summary_, IconCodes::receipt, std::string(l10n->sGastos()), std::to_string(figures.expenses),
                "expense-categories-summary-expenses");
  summary_->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  addSummaryRow(*summary_, IconCodes::attachMoney, std::string(l10n->sTotal()), expenseCategoriesMoney(figures.total),
                "expense-categories-summary-total");
  // Without expenses there is nothing to rank, so the heading is left out along with the rows.
  if (figures.expenses > 0) {
    summary_->pack_start(*cardListLabel(std::string(l10n->sCategoria()), "expense-categories-summary-heading"),
                         Gtk::PACK_SHRINK);
    // Numbers the rows from 0 so each has its own widget name: the first ends in "-0", the second
    // in "-1". The bracketed figure in a row is its count, so three expenses end in "(3)".
    int place = 0;
    for (const ExpenseNameTotal& entry : figures.top)
      addSummaryRow(*summary_, 0, entry.name,
                    expenseCategoriesMoney(entry.total) + " (" + std::to_string(entry.count) + ")",
                    "expense-categories-top-" + std::to_string(place++));
  }
  summary_->show_all();
}

Gtk::Widget* ExpenseCategoriesView::makeCard(const ExpenseCategory& category) {
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  card->set_name("expense-category-" + category.id);
  card->get_style_context()->add_class("list-card");
  card->pack_start(*makeExpenseCategoryAvatar(expenseCategoryLook(category)), Gtk::PACK_SHRINK);
  auto* name = cardListLabel(category.name, kListTitleClass);
  // The list's scroller does not scroll sideways, so without the ellipsis a long name would raise
  // the minimum width of the whole view.
  name->set_ellipsize(Pango::ELLIPSIZE_END);
  card->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
  // The handler copies the category, since categories_ can be replaced while the card is still on
  // screen. The remove button does the same.
  card->pack_start(*cardActionButton(CardAction::edit, "expense-category-edit-" + category.id,
                                     [this, category] { showExpenseCategoryFormDialog(*this, container_, category); }),
                   Gtk::PACK_SHRINK);
  card->pack_start(*cardActionButton(CardAction::remove, "expense-category-delete-" + category.id,
                                     [this, category] { confirmDelete(category); }),
                   Gtk::PACK_SHRINK);
  return card;
}

// Only asks; the deletion starts in onPositive, and the dialog is closed by the spawned task, not
// by the click.
void ExpenseCategoriesView::confirmDelete(const ExpenseCategory& category) {
  const auto l10n = currentL10n();
  ProviderContainer* owner = &container_;
  // Copied because the reference points into the card's click handler, which goes away if the list
  // is rebuilt while the dialog is open.
  const std::string id = category.id;
  showBinaryDialog(*this, BinaryDialogOptions{
                              .title = std::string(l10n->sEliminarCategoria()),
                              .message = l10n->sEliminarCategoriaArg0LosGastos(category.name),
                              .onPositive =
                                  [this, owner, id](const DialogHandle<bool>& dialog) {
                                    // A failure keeps the confirmation open and takes the uncaught-error road.
                                    scope_.spawn(deleteExpenseCategoryAndClose(owner, id, dialog));
                                  },
                              .isDestructive = true,
                              .positiveButton = std::string(l10n->commonDelete())});
}

}  // namespace tarvex
