// SPDX-License-Identifier: MIT
#include "features/returns/returns_view.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include "core/async/cancellation.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/enums/enum_support.h"
#include "data/providers/auth_provider.h"
#include "features/common/clipboard/copyable_id.h"
#include "features/common/dialogs/dialog_footer.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/kit/step_failure.h"
#include "features/common/kpi/kpi_tile.h"
#include "features/common/kpi/responsive_kpi_grid.h"
#include "features/common/layout/buttons.h"
#include "features/common/layout/chips.h"
#include "features/common/layout/placeholders.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/common/table/record_list_page.h"
#include "features/common/table/sortable_data_table.h"
#include "features/common/theme/component_css.h"
#include "features/returns/return_dialog.h"
#include "features/transactions/transaction_detail_dialog.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/forms/reason_field.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/working_turns_history/turn_details_format.h"
#include "repositories/returns/return_repository_provider.h"
#include "repositories/sales/sales_repository_provider.h"
#include "repositories/users/user_providers.h"

namespace tarvex {
namespace {

// The class names are matched as plain strings: returns-cell, returns-total and
// returns-delete-message are passed to returnsText() further down, so a rename here has to be
// repeated there or the label loses its font and colour without a build error.
const ComponentCss returnsViewCss("returns_view", R"(
.returns { background-color: @surface; }
.returns-cell { font-family: "Poppins"; font-size: 13px; color: @on_surface; }
.returns-total { font-family: "Poppins"; font-size: 13px; font-weight: 700; color: @error; }
.returns-delete-message { font-family: "Poppins"; font-size: 14px; color: @on_surface; }
)");

// Builds a managed label, so the container it is packed into takes care of its lifetime. It stays
// on one line and cuts the end with an ellipsis, which lets a narrow table column shrink it; a
// caller that wants wrapped text has to undo that itself. An xalign of 0 puts the text at the
// left, 1 at the right.
Gtk::Label* returnsText(const std::string& text, const char* cssClass = "returns-cell", float xalign = 0) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->get_style_context()->add_class(cssClass);
  label->set_xalign(xalign);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  return label;
}

// The colour is a theme colour name held as a bare pointer, so it has to point at a string literal
// or something else that outlives the look.
struct ReasonLook {
  int icon;
  const char* colour;
};

// The switch has no default label, so a compiler that warns on unhandled enumerators can point out
// a newly added reason. Both `other` and a value outside the enum leave the switch and take the
// neutral look below it.
ReasonLook reasonLook(ReturnReason reason) {
  switch (reason) {
    case ReturnReason::damaged: return {IconCodes::brokenImage, "error"};
    case ReturnReason::customerRequest: return {IconCodes::person, "primary"};
    case ReturnReason::error: return {IconCodes::errorOutline, "tertiary"};
    case ReturnReason::other: break;
  }
  return {IconCodes::list, "on_surface_variant"};
}

Gtk::Widget* returnReasonBadge(ReturnReason reason) {
  const ReasonLook look = reasonLook(reason);
  return Gtk::make_managed<TarvexChip>(TarvexChip::Options{.label = label(reason), .foreground = look.colour,
                                                           .background = "surface_container_high", .icon = look.icon});
}

// The question of a deletion, with its reason; Delete while a reason is typed.
class ReturnDeleteBody : public Gtk::Box {
 public:
  // The order of construction matters: actions() reads reason_ through reasonGiven(), so the entry
  // must exist before the footer is made. The changed handler is connected while footer_ and
  // reasonError_ are still null, so the entry's text must not be set in here before both are
  // assigned.
  ReturnDeleteBody(ProviderContainer& container, std::string returnId, DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), container_(container), returnId_(std::move(returnId)),
        dialog_(std::move(dialog)) {
    set_name("return-delete");
    const auto l10n = currentL10n();
    auto* message = returnsText(std::string(l10n->sEliminarEstaDevolucionElStockYLosContadores()),
                                "returns-delete-message");
    message->set_line_wrap(true);
    // Replaces the ellipsis set by returnsText(), so that the wrapped question is shown in full
    // over several lines.
    message->set_ellipsize(Pango::ELLIPSIZE_NONE);
    pack_start(*message, Gtk::PACK_SHRINK);
    reason_ = Gtk::make_managed<Gtk::Entry>();
    reason_->set_name("return-delete-reason");
    reason_->set_placeholder_text("Motivo de la corrección");
    setAccessibleName(*reason_, "Motivo de la corrección");
    // GTK counts this limit in characters, not bytes, so accented letters use up one place each.
    reason_->set_max_length(kReasonFieldMaxCharacters);
    reason_->signal_changed().connect([this] { refreshFooter(); });
    pack_start(*reason_, Gtk::PACK_SHRINK);
    // Only a reason that is too long is named as it is typed; a blank one keeps Delete off.
    reasonError_ = returnsText("", "returns-delete-message");
    reasonError_->set_name("return-delete-reason-error");
    // Keeps the show_all() at the end of the constructor from revealing an empty error line; from
    // then on refreshFooter() decides its visibility.
    reasonError_->set_no_show_all(true);
    pack_start(*reasonError_, Gtk::PACK_SHRINK);
    // The footer is not packed into this box. confirmReturnDelete() fetches it through footer()
    // and hands it to the dialog as a separate part.
    footer_ = Gtk::make_managed<TarvexDialogFooter>(actions(), true);
    show_all();
  }
  // A destructor body runs before the members are destroyed, so the liveness ends while the fields
  // that remove() works with still exist.
  ~ReturnDeleteBody() override { WidgetLiveness(*this).end(); }

  Gtk::Widget& footer() { return *footer_; }

 private:
  bool reasonGiven() const { return isAcceptableReason(reason_->get_text().raw()); }

  // The list is a snapshot: loading and disabled are worked out from busy_ and the typed reason at
  // the time of the call. After a change to either, refreshFooter() has to run or the buttons show
  // the old state. While busy_ is true, Delete is both loading and disabled, whatever has been
  // typed. Cancel captures a copy of the dialog handle instead of `this`, so it does not depend on
  // the body.
  std::vector<TarvexDialogAction> actions() {
    const auto l10n = currentL10n();
    return {cancelDialogAction([dialog = dialog_] { dialog.close(); }, "return-delete-cancel"),
            TarvexDialogAction{.label = std::string(l10n->commonDelete()),
                               .onPressed = [this] { scope_.spawn(remove()); },
                               .kind = TarvexDialogActionKind::destructive,
                               .icon = IconCodes::deleteOutline,
                               .loading = busy_,
                               .disabled = busy_ || !reasonGiven(),
                               .name = "return-delete-confirm"}};
  }
  // Runs on each edit of the reason and each time remove() changes busy_. It replaces the footer's
  // actions as a whole, then fills or empties the error line to match the current text, so
  // shortening a reason that was too long hides the message again.
  void refreshFooter() {
    footer_->setActions(actions());
    const std::string typed = reason_->get_text();
    const bool tooLong = changeReasonFault(typed) == ChangeReasonFault::tooLong;
    reasonError_->set_text(tooLong ? reasonFaultText(typed).value_or("") : "");
    reasonError_->set_visible(tooLong);
  }

  // Runs one deletion: check the reason, mark the body busy, await the repository, then either
  // close the dialog or report the failure and allow another try. The liveness is taken before the
  // first suspension because the user can close the dialog during the await, after which `this`
  // may no longer be touched without asking it.
  Task<void> remove() {
    const WidgetLiveness liveness(*this);
    // A second press that arrives while a deletion is under way ends here, so the same return is
    // not sent twice.
    if (busy_) co_return;
    // Checks the text again at the moment of sending, so the deletion does not rest on the
    // button's state alone, and gives the fault as a message.
    if (const std::optional<std::string> fault = reasonFaultText(reason_->get_text().raw())) {
      showErrorSnackbar(*this, *fault);
      co_return;
    }
    busy_ = true;
    refreshFooter();
    try {
      auto deleting = container_.read(returnRepositoryProvider)->deleteById(returnId_, std::string(reason_->get_text()));
      const CommandResult result = co_await std::move(deleting);
      // A null widget here means there is nowhere to show a message, so both the success and the
      // error branch are skipped and control goes on to the alive() check.
      Gtk::Widget* shown = liveness.mounted();
      if (shown != nullptr && result.success) {
        showTarvexSnackbar(*shown, std::string(currentL10n()->sDevolucionEliminadaExitosamente()),
                           SnackbarVariant::success);
        // The snackbar is shown first because it uses a widget inside the dialog that this call
        // closes. busy_ stays true on this path, which keeps Delete off while the dialog goes
        // away.
        dialog_.close();
        co_return;
      }
      if (shown != nullptr) {
        showErrorSnackbar(*shown, result.errorMessage.value_or(std::string(currentL10n()->errorUnexpected())));
      }
    } catch (...) {
      showStepFailure(liveness);
    }
    // Reached after a refused deletion or an exception. The fields may be touched only if the body
    // still exists; resetting busy_ then turns Delete back on with the typed reason kept.
    if (!liveness.alive()) co_return;
    busy_ = false;
    refreshFooter();
  }

  ProviderContainer& container_;
  std::string returnId_;
  DialogHandle<bool> dialog_;
  Gtk::Entry* reason_ = nullptr;
  Gtk::Label* reasonError_ = nullptr;
  TarvexDialogFooter* footer_ = nullptr;
  bool busy_ = false;
  // Members are destroyed in reverse order, so as the last one declared the scope goes first,
  // while the fields used by its tasks are still there. Add new fields above it.
  AsyncScope scope_;
};

}  // namespace

std::string returnReasonCaption() { return std::string(currentL10n()->sMotivo()); }

// Asks for a reason and deletes one return, for administrators only. The role is read when the
// function is called, so it also covers a caller that did not check it before offering the action.
void confirmReturnDelete(Gtk::Widget& context, ProviderContainer& container, std::string returnId) {
  const auto l10n = currentL10n();
  const std::optional<UserViewModel> user = container.read(authProvider);
  // An absent user is refused like one with another role; testing it first keeps the role from
  // being read from an empty optional.
  if (!user || user->role != UserRole::admin) {
    showErrorSnackbar(context, std::string(l10n->sSoloAdministradoresYGerentesPuedenEliminarDevoluciones()));
    return;
  }
  const std::string title(l10n->sEliminarDevolucion());
  // The builder captures the container, id and title by reference, so it is valid only during this
  // call. The dialog's bool result is dropped on purpose: ReturnDeleteBody performs the deletion,
  // reports the outcome and closes without giving a value.
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& dialog) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<ReturnDeleteBody>(container, returnId, dialog);
    return makeResponsiveDialog(title, std::nullopt, *body, &body->footer(), DialogSize::medium, true);
  });
  (void)ignored;
}

// Looks the sale up by id and opens its details. The id is taken by value so that the coroutine
// keeps its own copy across the await, while the container is a reference and must outlive the
// lookup. After the await, the widget is reached through the liveness and not through `context`,
// which may be gone. If no sale is found, no dialog opens.
Task<void> openReturnedSale(Gtk::Widget& context, ProviderContainer& container, std::string saleId) {
  const WidgetLiveness liveness(context);
  try {
    auto finding = container.read(salesRepositoryProvider)->getTransactionById(std::move(saleId));
    const std::optional<TransactionItem> found = co_await std::move(finding);
    Gtk::Widget* shown = liveness.mounted();
    if (found && shown != nullptr) TransactionDetailDialog::show(*shown, container, *found);
  } catch (...) {
    showStepFailure(liveness);
  }
}

// ---- Filter bar ---------------------------------------------------------------------

namespace {

// Translates the typed filter state into the strings the generic bar displays. chosenIds goes by
// position: the reason first, the user second, in the same order as the choices given to the
// ReturnsFilterBar constructor. An empty string stands for no choice, so a filter on damaged goods
// with no user gives the name of `damaged` followed by "".
RecordFilterShown shownReturnsFilter(const ReturnsFilterState& filter) {
  return RecordFilterShown{
      .range = ReportDateRange{filter.startDate, filter.endDate},
      .searchQuery = filter.searchQuery,
      .chosenIds = {filter.reason ? std::string(enumName(*filter.reason)) : std::string(), filter.userId.value_or("")},
      .activeCount = activeReturnsFilterCount(filter)};
}

RecordFilterChoice returnReasonChoice(ProviderContainer& container) {
  RecordFilterChoice choice{.name = "returns-reason", .label = returnReasonCaption()};
  // The empty id is the entry for every reason; onChosen below turns it back into nullopt, which
  // lifts the filter.
  choice.entries.emplace_back("", std::string(currentL10n()->sTodosLosMotivos()));
  // The enum names serve as entry ids and have to agree with what enumName() gives in
  // shownReturnsFilter(), or the bar cannot match the current reason to an entry.
  for (std::string_view name : EnumTraits<ReturnReason>::names) {
    choice.entries.emplace_back(std::string(name), label(returnReasonFromDbValue(name)));
  }
  // Holds a pointer to the container, which must therefore outlive the bar that keeps this
  // callback.
  choice.onChosen = [owner = &container](const std::string& id) {
    owner->read(returnsFilterProvider.notifier())
        ->setReason(id.empty() ? std::nullopt : std::optional<ReturnReason>(returnReasonFromDbValue(id)));
  };
  return choice;
}

}  // namespace

// The callbacks are handed to the base class before container_ and filter_ are initialised, so
// they must not be called until construction has got past those members. The user choice starts as
// a loading placeholder and is replaced once the users stream reports.
ReturnsFilterBar::ReturnsFilterBar(ProviderContainer& container)
    : RecordFilterBar(
          Options{.prefix = "returns",
                  .searchHint = std::string(currentL10n()->sVentaNotasOId()),
                  .onRange = [this](ReportDateRange range) { filter().setRange(range.start, range.end); },
                  .onSearch =
                      [this](std::string text) {
                        // Text equal to the known filter is not written back, so a query that came
                        // from the provider and was put into the field by show() does not return
                        // as a new edit.
                        if (text != filter_.searchQuery) filter().setSearchQuery(std::move(text));
                      },
                  .onClearAll = [this] { filter().clearAll(); }},
          {returnReasonChoice(container), RecordFilterChoice{.name = "returns-user", .loading = true}},
          shownReturnsFilter(container.read(returnsFilterProvider))),
      container_(container),
      filter_(container.read(returnsFilterProvider)) {
  subscriptions_ += container_.listen(returnsFilterProvider, [this](const ReturnsFilterState& next) {
    // Stored before show(), because the search callback compares against filter_. In the other
    // order, an echo of the new text would look like typing.
    filter_ = next;
    show(shownReturnsFilter(next));
  });
  subscriptions_ += container_.listen(
      usersStreamProvider,
      [this](const AsyncValue<std::vector<User>>& users) {
        // Position 1 is the user choice in the constructor's list and in chosenIds. Without a
        // value the choice is built from nullopt plus the error flag, which keeps loading and
        // failure apart from an empty list of users.
        setChoice(1, userFilterChoice("returns-user", users.hasValue() ? std::optional(users.value()) : std::nullopt,
                                      users.hasError(), [this](std::string id) {
                                        filter().setUser(chosenFilterId(std::move(id)));
                                      }));
      },
      {}, true);
}

ReturnsFilterBar::~ReturnsFilterBar() { WidgetLiveness(*this).end(); }

ReturnsFilter& ReturnsFilterBar::filter() const { return *container_.read(returnsFilterProvider.notifier()); }

// ---- The list -------------------------------------------------------------------------

ReturnsView::ReturnsView(ProviderContainer& container) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), container_(container) {
  const auto l10n = currentL10n();
  const RecordListPage parts = layOutRecordList(
      *this, RecordListOptions{.name = "returns",
                               .filters = Gtk::make_managed<ReturnsFilterBar>(container_),
                               .errorTitle = std::string(l10n->sErrorAlCargarDevoluciones()),
                               .empty = {.icon = IconCodes::undo,
                                         .title = std::string(l10n->sNoHayDevolucionesRegistradas()),
                                         .message = std::string(l10n->sLasDevolucionesDeVentasApareceranAqui())},
                               .withKpis = true,
                               .kpiInset = 0,
                               .createIcon = IconCodes::add,
                               .createLabel = std::string(l10n->sNuevaDevolucion()),
                               .createName = "returns-create",
                               .onCreate = [this] { ReturnDialog::show(*this, container_); }});
  // kpis_ and frame_ are set before the subscriptions below, whose callbacks use them.
  kpis_ = parts.kpis;
  frame_ = std::make_unique<RecordTableFrame<SaleReturn>>(*parts.faces, *parts.table, FilterLine::retitles);
  subscriptions_ += followInto(container_, filteredReturnsProvider, returns_, [this] { render(); });
  // User data affects only the export subtitle here, so a change to it retitles the frame instead
  // of going through render() and recomputing the tiles.
  subscriptions_ += followInto(container_, usersStreamProvider, users_, [this] {
    frame_->retitle(returnsExportSubtitle(*currentL10n(), container_.read(returnsFilterProvider), users_));
  });
  render();
}

ReturnsView::~ReturnsView() = default;

// The column numbers have to follow the order of returnsColumns(): 1 is the return's id, 2 the
// sale, 3 the reason, 4 the total. Column 0 takes the default branch and shows the creation time,
// as would an index added there without a case here.
Gtk::Widget* ReturnsView::cell(const SaleReturn& entry, std::size_t column) {
  switch (column) {
    case 1: return Gtk::make_managed<CopyableId>(entry.id);
    case 2: {
      auto* sale = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 2);
      sale->pack_start(*Gtk::make_managed<CopyableId>(entry.saleId), Gtk::PACK_SHRINK);
      auto* open =
          flatIconButton(IconCodes::arrowForward, "returns-view-sale", std::string(currentL10n()->sVerTransaccion()),
                         {.size = 16, .centred = false});
      // Copies the sale id, since `entry` is a reference that need not last until the click.
      open->signal_clicked().connect(
          [this, saleId = entry.saleId] { scope_.spawn(openReturnedSale(*this, container_, saleId)); });
      sale->pack_start(*open, Gtk::PACK_SHRINK);
      sale->set_halign(Gtk::ALIGN_END);
      return sale;
    }
    case 3: return returnReasonBadge(entry.reason);
    // The minus sign is part of the text, put before the dollar sign to show money going out; it
    // does not come from the value of total.
    case 4: return returnsText("-$" + CurrencyFormatter::formatPrice(entry.total), "returns-total", 1);
    default: return returnsText(formatTurnDateTime(entry.createdAt));
  }
}

// The callbacks copy the entry or its id and are wrapped in whileAlive(), because a menu can stay
// open while the list behind it is rebuilt or removed. The administrator flag is read when the
// menu is opened; confirmReturnDelete() reads the role again when Remove is chosen.
RecordRowActions ReturnsView::rowActions(const SaleReturn& entry) {
  const std::optional<UserViewModel> user = container_.read(authProvider);
  return RecordRowActions{
      .view = whileAlive(*this, [this, entry] { ReturnDetailDialog::show(*this, container_, entry); }),
      .edit = {},
      .remove = whileAlive(*this, [this, id = entry.id] { confirmReturnDelete(*this, container_, id); }),
      .administrator = user && user->role == UserRole::admin};
}

// Redraws the table and the tiles from returns_, which the subscription has already filled. The
// frame calls the builder with the rows to show; the tiles are then handled according to whether a
// table came out of it.
void ReturnsView::render() {
  const auto l10n = currentL10n();
  frame_->render(
      returns_, returnsColumns(*l10n), returnsExportSubtitle(*l10n, container_.read(returnsFilterProvider), users_),
      [this](const std::vector<SaleReturn>& rows, auto columns, const std::string& description) {
        // Starts sorted on column 0, the creation time, in descending order, so the newest return
        // is on top. A tap opens the details directly, while a long press and a secondary click
        // offer the same rowActions() as a sheet or a menu.
        auto* table = Gtk::make_managed<SortableDataTable<SaleReturn>>(
            rows, std::move(columns),
            SortableDataTableOptions<SaleReturn>{
                .cellBuilder = [this](const SaleReturn& entry, std::size_t column) { return cell(entry, column); },
                .onRowTap = [this](const SaleReturn& entry) { ReturnDetailDialog::show(*this, container_, entry); },
                .onRowLongPress = [this](const SaleReturn& entry) { showRecordActionSheet(*this, rowActions(entry)); },
                .onRowSecondaryTap = [this](const SaleReturn& entry,
                                            TableScreenPoint) { showRecordActionMenu(*this, rowActions(entry)); },
                .initialSortColumn = 0,
                .initialSortAscending = false,
                .exportTarget = TableExportTarget{&container_, "devoluciones", description}});
        table->set_name("returns-table");
        return table;
      });
  // With no table there are no rows to sum up, so old figures are removed. This has to come before
  // returns_.value(), which needs loaded data.
  if (frame_->table() == nullptr) return clearChildren(*kpis_);
  // returns_ follows the filtered provider, so the figures cover the returns that match the
  // current filter.
  const ReturnsKpis kpis = returnsKpis(returns_.value());
  const auto money = [](double value) { return "$" + CurrencyFormatter::formatPrice(value); };
  // The icons and colours of the three reason tiles repeat those in reasonLook(), so a tile and
  // its badge should be changed together. ReturnReason::other has no tile, which is why the reason
  // amounts need not add up to the total.
  showKpiTiles(
      *kpis_, "returns-kpis",
      {{.title = std::string(l10n->sTotalDevuelto()), .value = money(kpis.totalReturned), .icon = IconCodes::undo,
        .colour = "error", .name = "returns-kpi-total"},
       {.title = std::string(l10n->sDevoluciones()), .value = std::to_string(kpis.count), .icon = IconCodes::receipt,
        .name = "returns-kpi-count"},
       {.title = std::string(l10n->sPromedio()), .value = money(kpis.average), .icon = IconCodes::trendingDown,
        .name = "returns-kpi-average"},
       {.title = std::string(l10n->sDanado()), .value = money(kpis.damaged), .icon = IconCodes::brokenImage,
        .colour = "error", .name = "returns-kpi-damaged"},
       {.title = std::string(l10n->sCliente()), .value = money(kpis.customerRequest), .icon = IconCodes::person,
        .colour = "primary", .name = "returns-kpi-customer"},
       {.title = std::string(l10n->commonError()), .value = money(kpis.error), .icon = IconCodes::errorOutline,
        .colour = "tertiary", .name = "returns-kpi-error"}});
}

}  // namespace tarvex
