// SPDX-License-Identifier: MIT
#include "features/returns/return_dialog.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <map>

#include "core/async/cancellation.h"
#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/streams/subscription.h"
#include "core/utils/uuid.h"
#include "data/enums/enum_support.h"
#include "data/providers/auth_provider.h"
#include "features/common/clipboard/copyable_id.h"
#include "features/common/dialogs/dialog_footer.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/kit/step_failure.h"
#include "features/common/forms/unsaved_changes_guard.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/layout/buttons.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kpi/detail_cells.h"
#include "features/common/layout/placeholders.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/common/theme/component_css.h"
#include "features/returns/returns_view.h"
#include "network/sync/command.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/returns/returns.h"
#include "presentation/transactions/transactions.h"
#include "presentation/working_turns_history/turn_details_format.h"
#include "repositories/products/product_repository_provider.h"
#include "repositories/returns/return_repository_provider.h"
#include "repositories/sales/sales_repository_provider.h"

namespace tarvex {
namespace {

// Runs the dialogs that register a return and show a registered one. ReturnBody has two phases
// that hang on selected_: without a sale it searches, with one it edits quantities, reason and
// notes. choose starts loadLines, renderLines rebuilds the rows from saleLines_ and chosen_, and
// confirm sends the choice to the return repository. busy_ blocks a second submission and dirty_
// feeds the unsaved-changes guard. Coroutines check that the widget is still alive after waiting,
// and clicks that would destroy their own button act on a later idle turn.
constexpr std::int64_t kSaleSearchLimit = 10;

const ComponentCss returnDialogCss("return_dialog", R"(
box.return-card { border-radius: 10px; padding: 8px 12px; background-color: @surface_container_low; }
.return-card-title { font-family: "Poppins"; font-size: 13px; font-weight: 700; color: @on_surface; }
.return-muted { font-family: "Poppins"; font-size: 12px; color: @on_surface_variant; }
.return-error { font-family: "Poppins"; font-size: 12px; color: @error; }
box.return-total-row { border-radius: 10px; padding: 10px 14px; background-color: alpha(@error, 0.08); }
.return-total { font-family: "Poppins"; font-size: 22px; font-weight: 700; color: @error; }
)");

// The label is managed, so the caller has to pack it into a container. Ellipsizing keeps long
// names from widening the dialog.
Gtk::Label* returnText(const std::string& text, const char* cssClass, float xalign = 0) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->get_style_context()->add_class(cssClass);
  label->set_xalign(xalign);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  return label;
}

// A sale with no user attached is shown under the translated word for unknown.
std::string servedBy(const TransactionItem& item) {
  return item.user ? item.user->name : std::string(currentL10n()->sDesconocido());
}

// Holds the whole state of the form. Both phases are built once in the constructor and then only
// shown or hidden, so the widget pointers stay good for the life of the body; just the contents of
// results_, card_ and lines_ are replaced.
class ReturnBody : public Gtk::Box {
 public:
  ReturnBody(ProviderContainer& container, std::optional<TransactionItem> preselected, DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), container_(container), dialog_(std::move(dialog)) {
    set_name("return-dialog");
    const auto l10n = currentL10n();
    searching_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    search_ = Gtk::make_managed<Gtk::Entry>();
    search_->set_name("return-search");
    search_->set_placeholder_text(std::string(l10n->sBuscarVentaPorIdUsuarioOEvidencia()));
    setAccessibleName(*search_, std::string(l10n->sBuscarVenta()));
    search_->set_icon_from_icon_name("edit-find-symbolic", Gtk::ENTRY_ICON_PRIMARY);
    search_->set_icon_tooltip_text(std::string(l10n->commonClearSearch()), Gtk::ENTRY_ICON_SECONDARY);
    // Changes made from code arrive here too, so clearing the text through the icon or from choose
    // also ends the search and empties the results.
    search_->signal_changed().connect([this] {
      dirty_ = true;
      const std::string text = search_->get_text();
      search_->set_icon_from_icon_name(text.empty() ? "" : "edit-clear-symbolic", Gtk::ENTRY_ICON_SECONDARY);
      searchFor(text);
    });
    search_->signal_icon_release().connect([this](Gtk::EntryIconPosition position, const GdkEventButton*) {
      if (position == Gtk::ENTRY_ICON_SECONDARY) search_->set_text("");
    });
    results_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    searching_->pack_start(*search_, Gtk::PACK_SHRINK);
    searching_->pack_start(*results_, Gtk::PACK_SHRINK);
    pack_start(*searching_, Gtk::PACK_SHRINK);

    editing_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
    card_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    lines_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    reason_ = Gtk::make_managed<Gtk::ComboBoxText>();
    reason_->set_name("return-reason");
    reason_->set_tooltip_text(returnReasonCaption());
    setAccessibleName(*reason_, returnReasonCaption());
    // The ids are the database names, so the active id converts straight back to a reason in the
    // handler below.
    for (std::string_view name : EnumTraits<ReturnReason>::names) {
      reason_->append(std::string(name), label(returnReasonFromDbValue(name)));
    }
    // Selected before the handler is connected, so the default reason doesn't mark the form as
    // edited.
    reason_->set_active_id(std::string(enumName(reason)));
    reason_->signal_changed().connect([this] {
      // The id is empty when no entry is active; the last reason then stays in force.
      if (reason_->get_active_id().empty()) return;
      dirty_ = true;
      reason = returnReasonFromDbValue(std::string(reason_->get_active_id()));
    });
    notes_ = Gtk::make_managed<Gtk::Entry>();
    notes_->set_name("return-notes");
    notes_->set_placeholder_text(std::string(l10n->sNotasOpcional()));
    setAccessibleName(*notes_, std::string(l10n->sNotasOpcional()));
    notes_->signal_changed().connect([this] { dirty_ = true; });
    auto* totalRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    totalRow->get_style_context()->add_class("return-total-row");
    totalRow->pack_start(*returnText(std::string(l10n->sTotalADevolver()), "return-card-title"), Gtk::PACK_EXPAND_WIDGET);
    total_ = returnText("-$0.00", "return-total", 1);
    total_->set_name("return-total");
    totalRow->pack_start(*total_, Gtk::PACK_SHRINK);
    editing_->pack_start(*card_, Gtk::PACK_SHRINK);
    editing_->pack_start(*lines_, Gtk::PACK_SHRINK);
    editing_->pack_start(*reason_, Gtk::PACK_SHRINK);
    editing_->pack_start(*notes_, Gtk::PACK_SHRINK);
    editing_->pack_start(*totalRow, Gtk::PACK_SHRINK);
    pack_start(*editing_, Gtk::PACK_SHRINK);
    // The footer isn't packed into this box: ReturnDialog::show places it in the dialog through
    // footer().
    footer_ = Gtk::make_managed<TarvexDialogFooter>(actions());
    // This makes both phases visible, so showPhase has to run afterwards; on the preselected
    // branch choose calls it.
    show_all();
    if (preselected) {
      choose(*preselected);
      // choose marks the form as edited, but a sale handed in by the caller is no edit of the
      // user's, so the flag is taken back.
      dirty_ = false;
    } else {
      showPhase();
    }
  }
  // Liveness ends in the body, ahead of the destruction of scope_, the search subscription and the
  // other members.
  ~ReturnBody() override { WidgetLiveness(*this).end(); }

  Gtk::Widget& footer() { return *footer_; }
  bool isDirty() const { return dirty_; }

 private:
  // The loading flag is copied into the action when the list is built, so each change of busy_ has
  // to be followed by setActions with a fresh list.
  std::vector<TarvexDialogAction> actions() {
    const auto l10n = currentL10n();
    return {cancelDialogAction([dialog = dialog_] { dialog.close(); }, "return-cancel"),
            TarvexDialogAction{.label = std::string(l10n->commonConfirm()),
                               .onPressed = [this] { scope_.spawn(confirm()); },
                               .kind = TarvexDialogActionKind::primary,
                               .icon = IconCodes::check,
                               .loading = busy_,
                               .name = "return-confirm"}};
  }

  // Depends on selected_ alone, so it has to be called after each change to that field. The footer
  // is hidden while searching, which leaves no Confirm without a sale.
  void showPhase() {
    searching_->set_visible(!selected_);
    editing_->set_visible(selected_.has_value());
    footer_->set_visible(selected_.has_value());
  }

  // The newest ten sales that match, bound as a query parameter and limited in it.
  void searchFor(const std::string& text) {
    // The earlier search is let go before the list is cleared, so its results don't turn up under
    // the new text.
    searchSubscription_ = Subscription();
    clearChildren(*results_);
    // An empty text means no search at all, not a search that matches everything.
    if (text.empty()) return;
    // The spinner stays until the first result or an error clears the list.
    auto* spinner = runningSpinner();
    results_->pack_start(*spinner, Gtk::PACK_SHRINK);
    results_->show_all();
    TransactionFilter filter{.searchQuery = text, .limit = kSaleSearchLimit};
    auto stream = container_.read(salesRepositoryProvider)->watchTransactions(std::move(filter));
    // The stream may deliver more than once; each delivery replaces the list, since showResults
    // begins by clearing it.
    searchSubscription_ = stream.listen(
        whileAlive(*this, [this](const std::vector<TransactionItem>& found) { showResults(found); }),
        whileAlive(*this, [this](std::exception_ptr) {
          clearChildren(*results_);
          results_->pack_start(*returnText(std::string(currentL10n()->sErrorAlBuscarVentas()), "return-error"),
                               Gtk::PACK_SHRINK);
          results_->show_all();
        }));
  }

  void showResults(const std::vector<TransactionItem>& found) {
    clearChildren(*results_);
    if (found.empty()) {
      auto* none = returnText(std::string(currentL10n()->sNoSeEncontraronVentas()), "return-muted");
      none->set_name("return-search-empty");
      results_->pack_start(*none, Gtk::PACK_SHRINK);
    }
    for (const TransactionItem& item : found) {
      auto* button = Gtk::make_managed<Gtk::Button>();
      button->set_name("return-search-result");
      button->set_relief(Gtk::RELIEF_NONE);
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
      row->get_style_context()->add_class("return-card");
      row->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::receipt, 20), Gtk::PACK_SHRINK);
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      texts->pack_start(*returnText(shortSaleId(item.sale.id) + "  " + servedBy(item), "return-card-title"),
                        Gtk::PACK_SHRINK);
      texts->pack_start(*returnText(formatTurnDateTime(item.sale.createdAt), "return-muted"), Gtk::PACK_SHRINK);
      row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
      row->pack_start(*returnText("$" + plainAmount(item.sale.total), "return-card-title", 1), Gtk::PACK_SHRINK);
      button->add(*row);
      // The item is copied because the list it comes from belongs to the stream's call. The choice
      // waits for an idle turn because choose clears the search text, and that destroys this
      // button while its click is still being handled.
      button->signal_clicked().connect([this, item] {
        Glib::signal_idle().connect_once(whileAlive(*this, [this, item] { choose(item); }));
      });
      results_->pack_start(*button, Gtk::PACK_SHRINK);
    }
    results_->show_all();
  }

  void choose(const TransactionItem& item) {
    dirty_ = true;
    selected_ = item;
    // Quantities are keyed by the lines of one sale, so they go along with the old lines before
    // the new sale is loaded.
    chosen_.clear();
    saleLines_.reset();
    // Runs the changed handler when there was text, so no old results are waiting if the user
    // comes back to the search.
    search_->set_text("");
    const auto l10n = currentL10n();
    clearChildren(*card_);
    auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
    card->set_name("return-selected-sale");
    card->get_style_context()->add_class("return-card");
    card->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::checkCircle, 20), Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    texts->pack_start(*returnText(l10n->sVentaShortid(shortIdText(item.sale.id)), "return-card-title"), Gtk::PACK_SHRINK);
    texts->pack_start(*returnText(l10n->sDatestrUsername(formatTurnDateTime(item.sale.createdAt), servedBy(item)),
                                  "return-muted"),
                      Gtk::PACK_SHRINK);
    card->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    card->pack_start(*returnText("$" + plainAmount(item.sale.total), "return-card-title", 1), Gtk::PACK_SHRINK);
    auto* change = flatIconButton(IconCodes::close, "return-change-sale", std::string(l10n->sCambiarVenta()));
    change->signal_clicked().connect([this] {
      Glib::signal_idle().connect_once(whileAlive(*this, [this] {
        dirty_ = true;
        // The old card and lines stay in place but hidden until another sale is chosen and they
        // are rebuilt. A load still under way finds no selected sale and stops without drawing.
        selected_.reset();
        chosen_.clear();
        saleLines_.reset();
        refreshTotal();
        showPhase();
      }));
    });
    card->pack_start(*change, Gtk::PACK_SHRINK);
    card_->pack_start(*card, Gtk::PACK_EXPAND_WIDGET);
    card_->show_all();
    showPhase();
    clearChildren(*lines_);
    auto* spinner = runningSpinner();
    lines_->pack_start(*spinner, Gtk::PACK_SHRINK);
    lines_->show_all();
    // saleLines_ is empty at this point, so the total goes back to zero while the new lines load.
    refreshTotal();
    scope_.spawn(loadLines(item.sale.id));
  }

  // Takes the id by value because the coroutine goes on after choose has returned, when a
  // reference into its argument could be dangling.
  Task<void> loadLines(std::string saleId) {
    // Made before the first wait, while the body certainly exists.
    const WidgetLiveness liveness(*this);
    try {
      auto reading = container_.read(salesRepositoryProvider)->getSaleItems(saleId);
      std::vector<SaleItem> lines = co_await std::move(reading);
      auto readingProducts = container_.read(productRepositoryProvider)->getAll();
      const std::vector<Product> products = co_await std::move(readingProducts);
      // During the two waits the dialog may have closed, or the user may have gone back or picked
      // another sale. Liveness is tested first because selected_ can't be read once the body is
      // gone; the id check drops lines that belong to an earlier choice.
      if (!liveness.alive() || !selected_ || selected_->sale.id != saleId) co_return;
      names_.clear();
      for (const Product& product : products) names_[product.id] = product.name;
      saleLines_ = std::move(lines);
      renderLines();
    } catch (const OperationCancelled&) {
      // Cancellation is passed on to the scope and not shown as a loading error.
      throw;
    } catch (...) {
      if (!liveness.alive()) co_return;
      // Failing to read the products ends here as well, though they only supply names. With no
      // lines stored, the total stays at zero and confirm finds nothing to send.
      clearChildren(*lines_);
      lines_->pack_start(*returnText(std::string(currentL10n()->sErrorAlCargarItems()), "return-error"),
                         Gtk::PACK_SHRINK);
      lines_->show_all();
    }
  }

  // Needs saleLines_ to hold a value, which loadLines and step see to before calling. All rows are
  // rebuilt each time, so the buttons carry the current quantities.
  void renderLines() {
    const auto l10n = currentL10n();
    clearChildren(*lines_);
    if (saleLines_->empty()) {
      lines_->pack_start(*returnText(std::string(l10n->sNoSeEncontraronItemsParaEstaVenta()), "return-muted"),
                         Gtk::PACK_SHRINK);
    }
    for (const SaleItem& line : *saleLines_) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      row->set_name("return-line");
      row->get_style_context()->add_class("return-card");
      std::string name;
      // There are two fallbacks: a line without a product id is shown as a deleted product, and an
      // id that isn't in names_ is shown as a product number.
      if (!line.productId) {
        name = std::string(l10n->sProductoEliminado());
      } else {
        const auto found = names_.find(*line.productId);
        name = found != names_.end() ? found->second : l10n->productNumberId(*line.productId);
      }
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      texts->pack_start(*returnText(name, "return-card-title"), Gtk::PACK_SHRINK);
      texts->pack_start(*returnText(l10n->sVendidosMaxqty(line.quantity) + "$" + plainAmount(line.price), "return-muted"),
                        Gtk::PACK_SHRINK);
      row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
      const auto entry = chosen_.find(line.id);
      // A line absent from chosen_ counts as 0, since step never stores a zero.
      const std::int64_t value = entry == chosen_.end() ? 0 : entry->second;
      auto* minus = flatIconButton(IconCodes::minus, "return-line-minus", std::string(l10n->sReducirCantidad()));
      // The buttons keep the quantity between 0 and the number sold: on a line of 3, minus is off
      // at 0 and plus is off at 3.
      minus->set_sensitive(value >= 1);
      // The handler carries the value from when the row was drawn. Two quick clicks at 2 before
      // the rebuild both ask for 1, so they don't count twice.
      minus->signal_clicked().connect([this, id = line.id, value] { step(id, value - 1); });
      auto* shown = returnText(std::to_string(value), "return-card-title", 0.5);
      shown->set_name("return-line-value");
      shown->set_width_chars(3);
      auto* plus = flatIconButton(IconCodes::plus, "return-line-plus", std::string(l10n->sAumentarCantidad()));
      plus->set_sensitive(value < line.quantity);
      plus->signal_clicked().connect([this, id = line.id, value] { step(id, value + 1); });
      row->pack_start(*minus, Gtk::PACK_SHRINK);
      row->pack_start(*shown, Gtk::PACK_SHRINK);
      row->pack_start(*plus, Gtk::PACK_SHRINK);
      lines_->pack_start(*row, Gtk::PACK_SHRINK);
    }
    lines_->show_all();
    refreshTotal();
  }

  // Stores a new quantity without checking the upper limit; that is left to the plus button. A
  // value below 1 removes the entry, so chosen_ holds only quantities of 1 or more.
  void step(const std::string& lineId, std::int64_t value) {
    dirty_ = true;
    if (value < 1) {
      chosen_.erase(lineId);
    } else {
      chosen_[lineId] = value;
    }
    // Rebuilding at once would destroy the button whose click is being handled. saleLines_ is
    // tested again because the sale may have been changed before the idle turn.
    Glib::signal_idle().connect_once(whileAlive(*this, [this] {
      if (saleLines_) renderLines();
    }));
  }

  // Zero until both the sale and its lines are there. The amount serves the display only: confirm
  // sends the chosen items and not this figure.
  double refund() const {
    if (!selected_ || !saleLines_) return 0.0;
    return returnRefundPreview(*saleLines_, selected_->sale.total, chosen_);
  }

  void refreshTotal() { total_->set_text("-$" + plainAmount(refund())); }

  Task<void> confirm() {
    const WidgetLiveness liveness(*this);
    // A second press while a request is running ends here, as busy_ is set before the wait begins.
    if (!selected_ || busy_) co_return;
    const auto l10n = currentL10n();
    // Lines that haven't loaded are treated as an empty choice and lead to the same message.
    const std::vector<ReturnItemInput> items =
        saleLines_ ? chosenReturnItems(*saleLines_, chosen_) : std::vector<ReturnItemInput>{};
    if (items.empty()) {
      showTarvexSnackbar(*this, std::string(l10n->sSeleccionaAlMenosUnArticuloParaDevolver()), SnackbarVariant::error);
      co_return;
    }
    // Read at the moment of confirming, so the return is recorded for the user signed in now and
    // not the one present when the dialog opened.
    const std::optional<UserViewModel> user = container_.read(authProvider);
    if (!user) {
      showTarvexSnackbar(*this, std::string(l10n->sNoHayUsuarioAutenticado()), SnackbarVariant::error);
      co_return;
    }
    // Set only once the checks have passed, so the early exits above have nothing to undo.
    busy_ = true;
    footer_->setActions(actions());
    std::string notes = notes_->get_text();
    // Trims blanks from both ends, so "  torn " becomes "torn". If the text is all blanks, the
    // first erase empties it; the second search then finds nothing, and npos + 1 wraps to 0, which
    // is a valid position in an empty string.
    notes.erase(0, notes.find_first_not_of(" \t\n"));
    notes.erase(notes.find_last_not_of(" \t\n") + 1);
    try {
      // Notes left empty by the trimming are sent as nullopt and not as an empty string.
      auto creating = container_.read(returnRepositoryProvider)
                          ->createReturn(selected_->sale.id, items, reason,
                                         notes.empty() ? std::nullopt : std::optional<std::string>(notes), user->id,
                                         attemptId_);
      co_await std::move(creating);
      if (Gtk::Widget* shown = liveness.mounted()) {
        showTarvexSnackbar(*shown, std::string(currentL10n()->sDevolucionRegistradaCorrectamente()),
                           SnackbarVariant::success);
        // Cleared before closing so that the guard doesn't ask about a return that is already
        // registered.
        dirty_ = false;
        dialog_.close();
        // Leaves busy_ set, so the closing dialog can't submit again.
        co_return;
      }
    } catch (...) {
      // The exception ends here and control goes on below, where the button is released for
      // another try under the same attemptId_.
      showStepFailure(liveness, std::string(currentL10n()->sErrorAlRegistrarDevolucion()));
    }
    // The body may have been destroyed during the wait, so no field is written before this test.
    if (!liveness.alive()) co_return;
    busy_ = false;
    footer_->setActions(actions());
  }

 public:
  // Follows the combo box through its changed handler; setting it from outside doesn't move the
  // box.
  ReturnReason reason = ReturnReason::customerRequest;

 private:
  ProviderContainer& container_;
  DialogHandle<bool> dialog_;
  std::optional<TransactionItem> selected_;
  // No value means the lines are still loading or failed to load; an empty list means the sale was
  // read and has no items.
  std::optional<std::vector<SaleItem>> saleLines_;
  // Maps product ids to names and is refilled with each sale loaded.
  std::map<std::string, std::string> names_;
  // Maps sale line ids, not product ids, to quantities to return, so two lines of the same product
  // are counted apart.
  std::map<std::string, std::int64_t> chosen_;
  Gtk::Box* searching_ = nullptr;
  Gtk::Entry* search_ = nullptr;
  Gtk::Box* results_ = nullptr;
  Gtk::Box* editing_ = nullptr;
  Gtk::Box* card_ = nullptr;
  Gtk::Box* lines_ = nullptr;
  Gtk::ComboBoxText* reason_ = nullptr;
  Gtk::Entry* notes_ = nullptr;
  Gtk::Label* total_ = nullptr;
  TarvexDialogFooter* footer_ = nullptr;
  bool busy_ = false;
  bool dirty_ = false;
  // One return asked for: every Confirm of this dialog sends it under this id,
  // so a retry after a time-out whose command still reaches the server (the
  // gateway resends it) is answered with that return, never a second one.
  const std::string attemptId_ = generateCommandId();
  Subscription searchSubscription_;
  // Declared last and therefore destroyed first, before the fields its tasks work on.
  AsyncScope scope_;
};

}  // namespace

void ReturnDialog::show(Gtk::Widget& context, ProviderContainer& container,
                        std::optional<TransactionItem> preselectedSale) {
  const auto l10n = currentL10n();
  const std::string subtitle = preselectedSale
                                   ? l10n->returnSelectItemsFromSale(shortIdText(preselectedSale->sale.id))
                                   : std::string(l10n->returnSearchSaleHint());
  const std::string title(l10n->sNuevaDevolucion2());
  // The result isn't used: ReturnBody reports success itself with a snackbar before closing.
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& dialog) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<ReturnBody>(container, preselectedSale, dialog);
    // The guard calls this later, so it sees edits made after the dialog opened. The captured
    // pointer relies on the body staying in place as the guard's content.
    auto* guard = Gtk::make_managed<UnsavedChangesGuard>([body] { return body->isDirty(); }, *body);
    return makeResponsiveDialog(title, subtitle, *guard, &body->footer(), DialogSize::large, true);
  });
  (void)ignored;
}

void ReturnDetailDialog::show(Gtk::Widget& context, ProviderContainer& container, SaleReturn saleReturn) {
  const auto l10n = currentL10n();
  const std::optional<UserViewModel> user = container.read(authProvider);
  // Nobody signed in counts as not admin. The role is read once, on opening, so a later change
  // doesn't alter the footer.
  const bool admin = user && user->role == UserRole::admin;
  const std::string title(l10n->sDetalleDeDevolucion());
  const std::string subtitle(l10n->sInformacionDeLaDevolucionRegistrada());
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& dialog) -> Gtk::Widget* {
    // Follows the widget that opened this dialog. Viewing the sale and deleting both close the
    // dialog first, so they need another widget to continue from, and do nothing more if it has
    // gone as well.
    const WidgetLiveness opener(context);
    auto* grid = Gtk::make_managed<DetailGrid>();
    grid->set_name("return-detail");
    // A cell shows either text or a widget: the two id cells pass nullopt with a widget, the
    // others pass a value alone.
    auto cell = [&](int icon, std::string label, std::optional<std::string> value, Gtk::Widget* widget = nullptr) {
      grid->append(*Gtk::make_managed<DetailCell>(
          DetailCell::Options{.icon = icon, .label = std::move(label), .value = std::move(value), .valueWidget = widget}));
    };
    cell(IconCodes::receiptLong, "ID", std::nullopt, Gtk::make_managed<CopyableId>(saleReturn.id));
    cell(IconCodes::schedule, std::string(l10n->sFecha()), formatTurnDateTime(saleReturn.createdAt));
    auto* sale = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 2);
    sale->pack_start(*Gtk::make_managed<CopyableId>(saleReturn.saleId), Gtk::PACK_SHRINK);
    auto* open = flatIconButton(IconCodes::arrowForward, "return-detail-view-sale", std::string(l10n->sVerTransaccion()));
    // The handler runs after this builder has returned, so it copies the dialog handle, the opener
    // and the id. The container is held by reference and has to outlive the dialog.
    open->signal_clicked().connect([dialog, opener, &container, saleId = saleReturn.saleId] {
      dialog.close();
      if (Gtk::Widget* shown = opener.mounted()) {
        // The list's scope is gone with the dialog; the lookup runs on its own.
        spawn(openReturnedSale(*shown, container, saleId));
      }
    });
    sale->pack_start(*open, Gtk::PACK_SHRINK);
    cell(IconCodes::pointOfSale, std::string(l10n->sVenta()), std::nullopt, sale);
    cell(IconCodes::info, returnReasonCaption(), label(saleReturn.reason));
    // A return without notes gets no cell for them.
    if (saleReturn.notes) cell(IconCodes::notes, std::string(l10n->sNotas()), *saleReturn.notes);
    cell(IconCodes::attachMoney, std::string(l10n->sTotal()), "$" + plainAmount(saleReturn.total));
    grid->show_all();
    Gtk::Widget* footer = nullptr;
    // Without an admin the footer stays null and the dialog offers no delete action.
    if (admin) {
      footer = makeDialogFooter(
          {TarvexDialogAction{.label = std::string(l10n->commonDelete()),
                              .onPressed =
                                  [dialog, opener, &container, id = saleReturn.id] {
                                    // Nothing is deleted by this handler itself;
                                    // confirmReturnDelete takes over from the opener with the
                                    // copied id.
                                    dialog.close();
                                    if (Gtk::Widget* shown = opener.mounted()) confirmReturnDelete(*shown, container, id);
                                  },
                              .kind = TarvexDialogActionKind::destructive,
                              .icon = IconCodes::deleteOutline,
                              .name = "return-detail-delete"}},
          true);
    }
    return makeResponsiveDialog(title, subtitle, *grid, footer, DialogSize::large, true);
  });
  (void)ignored;
}

}  // namespace tarvex
