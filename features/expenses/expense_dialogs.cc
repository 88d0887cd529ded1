// SPDX-License-Identifier: MIT
#include "features/expenses/expense_dialogs.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "core/streams/subscription.h"
#include "core/utils/trim.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "features/common/clipboard/copyable_id.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/kit/step_failure.h"
#include "features/common/forms/tarvex_number_input.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/common/forms/unsaved_changes_guard.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kpi/detail_cells.h"
#include "features/common/theme/component_css.h"
#include "features/expense_categories/expense_category_widgets.h"
#include "features/common/dialogs/reasoned_delete_dialog.h"
#include "presentation/errors/friendly_error_message.h"
#include "presentation/expense_categories/expense_categories_state.h"
#include "presentation/expenses/expenses_state.h"
#include "presentation/forms/dirty_tracker.h"
#include "presentation/forms/form_group.h"
#include "presentation/forms/form_validators.h"
#include "presentation/icons/icon_codes.h"
#include "network/sync/command_result.h"
#include "presentation/working_turns_history/turn_details_format.h"
#include "repositories/expenses/expense_repository_provider.h"

namespace tarvex {
namespace {

// Puts up the dialogs for one expense: create or correct it, view its details, and delete it with
// a reason. The shared form body checks its fields in submit() and writes through the expense
// repository in save(), closing only when the write succeeds. Its category row follows the
// category stream and borrows the picker and the "new category" button from the category widgets.
// The detail dialog offers edit and delete to administrators and opens those dialogs after closing
// itself.
const ComponentCss expenseDialogsCss("expense_dialogs", R"(
.expense-category-field { border: 1px solid @outline; border-radius: 8px; padding: 10px 12px; }
.expense-category-field-label { font-size: 12px; color: @on_surface_variant; }
.expense-category-field-hint { color: @on_surface_variant; }
.expense-category-field-error { color: @error; }
)");

// Reports the key "positive", which the amount field's messages translate. No value, 0 and
// negative amounts fail and 0.01 passes; writing the test as !(value > 0) also rejects NaN, which
// a test for value <= 0 would let through.
FormValidator<double> expenseAmountPositive() {
  return [](const std::optional<double>& value) -> std::optional<std::string> {
    if (!value || !(*value > 0)) return std::string("positive");
    return std::nullopt;
  };
}

// The body of the create and correct dialog, where an empty existing_ means create. Description,
// amount and reason are form controls, but the category is a plain name kept in category_, with
// its own changed flag and its own row that is redrawn on each change.
class ExpenseDialogBody : public Gtk::Box {
 public:
  ExpenseDialogBody(ProviderContainer& container, std::optional<Expense> existing, DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
        container_(container),
        existing_(std::move(existing)),
        dialog_(std::move(dialog)) {
    set_name("expense-dialog");
    const auto l10n = currentL10n();
    // An expense refers to its category by name, not by id, so this text is what is shown,
    // compared with the list and saved.
    category_ = existing_ ? existing_->category : std::string();
    char amount[64] = "";
    if (existing_) std::snprintf(amount, sizeof amount, "%.2f", existing_->amount);
    description_ = std::make_shared<FormControl<std::string>>(existing_ ? existing_->description : std::string(),
                                                              std::vector{Validators::required<std::string>()});
    // A new expense starts with no amount instead of 0, so the field is empty; the validator
    // refuses both.
    amount_ = std::make_shared<FormControl<double>>(existing_ ? std::optional<double>(existing_->amount) : std::nullopt,
                                                    std::vector{expenseAmountPositive()});
    // The control exists for new expenses too, but its field is added and its validity asked only
    // when correcting one. Its required rule therefore never blocks a new expense.
    reason_ = std::make_shared<FormControl<std::string>>(std::string(), std::vector{Validators::required<std::string>()});
    // The reason is not a change that asks before leaving.
    form_ = std::make_shared<FormGroup>();
    form_->add("description", description_);
    form_->add("amount", amount_);

    categoryHost_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    pack_start(*categoryHost_, Gtk::PACK_SHRINK);
    pack_start(*Gtk::make_managed<TarvexTextInput>(
                   description_,
                   TarvexTextInputOptions{
                       .name = "expense-description",
                       .label = std::string(l10n->sDescripcion()),
                       .messages = ValidationMessages{{Validators::requiredKey, [] {
                                                         return std::string(currentL10n()->sLaDescripcionEsObligatoria());
                                                       }}}}),
               Gtk::PACK_SHRINK);
    pack_start(*Gtk::make_managed<TarvexNumberInput>(
                   amount_, TarvexNumberInputOptions{
                                .name = "expense-amount",
                                .label = std::string(l10n->sMonto2()),
                                .prefix = "$",
                                .buttonsEnabled = false,
                                .messages = ValidationMessages{{"positive", [] {
                                                                  return std::string(currentL10n()->sElMontoDebeSerMayorA0());
                                                                }}}}),
               Gtk::PACK_SHRINK);
    // Correcting a booked expense needs a reason, which save() passes to the repository along with
    // the change.
    if (existing_) {
      pack_start(*Gtk::make_managed<TarvexTextInput>(
                     reason_, TarvexTextInputOptions{
                                  .name = "expense-reason",
                                  .label = "Motivo de la corrección",
                                  .messages = ValidationMessages{{Validators::requiredKey, [] {
                                                                    return std::string(currentL10n()->sMotivoObligatorio());
                                                                  }}}}),
                 Gtk::PACK_SHRINK);
    }
    // Built once description and amount are in form_; a category change is tracked apart, through
    // categoryChosen_.
    tracker_ = DirtyTracker::forForm(form_);
    footer_ = makeDialogFooter(
        {cancelDialogAction([dialog = dialog_] { dialog.close(); }, "expense-cancel"),
         TarvexDialogAction{.label = std::string(existing_ ? l10n->sActualizar() : l10n->commonSave()),
                            .onPressed = [this] { submit(); },
                            .kind = TarvexDialogActionKind::primary,
                            .icon = existing_ ? IconCodes::save : IconCodes::add,
                            .name = "expense-save"}});
    // Fills the row straight away, so the dialog does not depend on the watch below for its first
    // content.
    renderCategory();
    categoriesWatch_ = container_.listen(
        expenseCategoriesStreamProvider,
        [this](const AsyncValue<std::vector<ExpenseCategory>>& categories) {
          categories_ = categories;
          // A new expense starts on the first category (by name) unless one
          // of the list is chosen; an edited expense keeps its own, renamed
          // or deleted since or not, unless the user changes it.
          if (!existing_ && categories.hasValue()) {
            // With the list Food, Rent, a new expense that has no category yet gets Food. If Rent
            // was chosen it stays Rent when a later list still has it, and falls back to Food when
            // that list has lost it. An empty list clears the category, and the row shows its
            // hint.
            const auto& list = categories.value();
            const bool known = std::any_of(list.begin(), list.end(),
                                           [this](const ExpenseCategory& c) { return c.name == category_; });
            if (category_.empty() || !known) category_ = list.empty() ? std::string() : list.front().name;
          }
          // Runs for loading and error values as well, because renderCategory() has a face for
          // each.
          renderCategory();
        },
        {}, true);
  }

  Gtk::Widget* footer() { return footer_; }
  // Changed means either a category the user picked or an edit in the tracked form. The category
  // set automatically from the list does not raise categoryChosen_, so opening and leaving an
  // untouched dialog asks nothing.
  bool dirty() const { return categoryChosen_ || (tracker_ && tracker_->isDirty()); }

 private:
  // The one way a user's choice gets in, from the picker and from a newly created category alike.
  // Only here is categoryChosen_ raised.
  void choose(std::string name) {
    category_ = std::move(name);
    categoryChosen_ = true;
    renderCategory();
  }

  // Empties the row and builds it again for the current state: a progress bar, an error text, or
  // the field that opens the picker. The "new category" button is added after each of them, so a
  // category can be created even when the list failed to load.
  void renderCategory() {
    clearChildren(*categoryHost_);
    const auto l10n = currentL10n();
    if (categories_.isLoading()) {
      auto* bar = Gtk::make_managed<Gtk::ProgressBar>();
      bar->set_name("expense-category-loading");
      bar->pulse();
      bar->set_valign(Gtk::ALIGN_CENTER);
      categoryHost_->pack_start(*bar, Gtk::PACK_EXPAND_WIDGET);
    } else if (categories_.hasError()) {
      auto* error = Gtk::make_managed<Gtk::Label>(friendlyErrorMessage(*l10n, categories_.error()));
      error->set_name("expense-category-error");
      error->get_style_context()->add_class("expense-category-field-error");
      error->set_xalign(0);
      categoryHost_->pack_start(*error, Gtk::PACK_EXPAND_WIDGET);
    } else {
      auto* field = Gtk::make_managed<Gtk::Button>();
      field->set_name("expense-category-field");
      field->set_relief(Gtk::RELIEF_NONE);
      field->get_style_context()->add_class("expense-category-field");
      auto* inside = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      auto* label = Gtk::make_managed<Gtk::Label>(std::string(l10n->sCategoria()));
      label->set_xalign(0);
      label->get_style_context()->add_class("expense-category-field-label");
      texts->pack_start(*label, Gtk::PACK_SHRINK);
      // The name is shown as it stands, without looking it up in the list, so an expense whose
      // category was renamed or deleted still shows what it was booked under.
      auto* value = Gtk::make_managed<Gtk::Label>(category_.empty() ? std::string(l10n->sSeleccionarCategoria2())
                                                                    : category_);
      value->set_name("expense-category-value");
      value->set_xalign(0);
      if (category_.empty()) value->get_style_context()->add_class("expense-category-field-hint");
      texts->pack_start(*value, Gtk::PACK_SHRINK);
      inside->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
      inside->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::search, 20), Gtk::PACK_SHRINK);
      field->add(*inside);
      field->signal_clicked().connect([this] {
        // The picker is a dialog of its own and its callback uses this body, so the callback is
        // tied to the body's lifetime with whileAlive. The new category button's callback below is
        // tied the same way.
        showExpenseCategoryPicker(*this, container_, whileAlive(*this, [this](const ExpenseCategory& chosen) {
                                    choose(chosen.name);
                                  }));
      });
      categoryHost_->pack_start(*field, Gtk::PACK_EXPAND_WIDGET);
    }
    auto onCreated = whileAlive(*this, [this](std::string name) { choose(std::move(name)); });
    categoryHost_->pack_start(*newExpenseCategoryButton("expense-category-new", *this, container_, std::move(onCreated)),
                              Gtk::PACK_SHRINK);
    // The row is often rebuilt while the dialog is already visible, and new GTK 3 widgets stay
    // hidden until shown.
    categoryHost_->show_all();
  }

  // Checks everything on the spot and builds the expense; save() then does only the waiting part.
  // Nothing is written unless the method reaches its last line.
  void submit() {
    if (saving_) return;
    // All the fields are marked before validity is asked, so every wrong field can show its
    // message at once, not just the first.
    description_->markAsTouched();
    amount_->markAsTouched();
    bool valid = description_->valid() && amount_->valid();
    if (existing_) {
      reason_->markAsTouched();
      valid = valid && reason_->valid();
    }
    // The validator already refuses a missing amount; this test also guards the dereference of the
    // value further down.
    if (!valid || !amount_->value()) return;
    // The signed-in user's id goes into a new expense. A correction stops here too when nobody is
    // signed in.
    const std::optional<UserViewModel> user = container_.read(authProvider);
    if (!user) return;
    // A correction starts from a copy, so id, creation time and the user who booked the expense
    // stay as they were, even when someone else corrects it. Only a new expense is stamped.
    Expense expense = existing_ ? *existing_ : Expense{};
    if (!existing_) {
      const RowStamps& stamps = container_.read(databaseProvider)->stamps();
      expense.id = stamps.newId();
      expense.userId = user->id;
      expense.createdAt = stamps.now();
    }
    expense.category = category_;
    expense.description = trimWhiteSpace(description_->value().value_or(""));
    expense.amount = *amount_->value();
    // Raised before the coroutine starts, so a second press on save returns at the top of submit()
    // and cannot book the expense twice.
    saving_ = true;
    scope_.spawn(save(std::move(expense), trimWhiteSpace(reason_->value().value_or(""))));
  }

  // Takes its arguments by value because it keeps running after submit() has returned. What is
  // written is therefore what was in the fields when save was pressed, whatever is typed
  // meanwhile.
  Task<void> save(Expense expense, std::string reason) {
    WidgetLiveness liveness(*this);
    try {
      auto repository = container_.read(expenseRepositoryProvider);
      // The reason goes only with an update; for a new expense it is an empty text and is not
      // passed on.
      auto writing = existing_ ? repository->update(expense, reason) : repository->create(expense);
      // A failed result is turned into an exception, so it skips the close and is shown by the
      // catch like any other error, with the dialog and its input kept.
      throwIfFailed(co_await std::move(writing));
      if (liveness.mounted() != nullptr) {
        // Both sources of dirty() are cleared before the close, otherwise the guard around the
        // body would still see unsaved changes in an expense that has just been saved.
        tracker_->reset();
        categoryChosen_ = false;
        dialog_.close(true);
      }
    } catch (...) {
      showStepFailure(liveness);
    }
    // Frees the save button for another attempt after a failure; the flag is touched only while
    // the body still exists.
    if (liveness.alive()) saving_ = false;
  }

  ProviderContainer& container_;
  std::optional<Expense> existing_;
  DialogHandle<bool> dialog_;
  std::string category_;
  bool categoryChosen_ = false;
  AsyncValue<std::vector<ExpenseCategory>> categories_;
  std::shared_ptr<FormControl<std::string>> description_;
  std::shared_ptr<FormControl<double>> amount_;
  std::shared_ptr<FormControl<std::string>> reason_;
  std::shared_ptr<FormGroup> form_;
  std::shared_ptr<DirtyTracker> tracker_;
  Gtk::Box* categoryHost_ = nullptr;
  Gtk::Widget* footer_ = nullptr;
  bool saving_ = false;
  Subscription categoriesWatch_;
  // The subscription and this scope come last and are destroyed first, before the fields that the
  // category callback and a running save() use.
  AsyncScope scope_;
};

// Turns a failed deletion into an exception for whoever awaits the task. The id and reason are
// taken by value, so they belong to the coroutine and not to a caller that may have moved on.
Task<void> deleteExpenseChecked(ProviderContainer* container, std::string id, std::string reason) {
  auto deleting = container->read(expenseRepositoryProvider)->deleteById(std::move(id), std::move(reason));
  throwIfFailed(co_await std::move(deleting));
}

// False when nobody is signed in, as well as for any role other than admin.
bool signedInAdministrator(ProviderContainer& container) {
  const std::optional<UserViewModel> user = container.read(authProvider);
  return user && user->role == UserRole::admin;
}

}  // namespace

void showExpenseDialog(Gtk::Widget& context, ProviderContainer& container, std::optional<Expense> existing) {
  const auto l10n = currentL10n();
  // Chosen before the builder moves `existing` into the body, since the title depends on whether
  // there is one.
  const std::string title(existing ? l10n->sEditarGasto() : l10n->sNuevoGasto());
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<ExpenseDialogBody>(container, std::move(existing), handle);
    WidgetLiveness alive(*body);
    // The guard may ask after the body is gone, so the liveness test comes first and && keeps
    // dirty() from being called on a destroyed widget.
    auto* guard = Gtk::make_managed<UnsavedChangesGuard>([body, alive] { return alive.alive() && body->dirty(); },
                                                         *body);
    return makeResponsiveDialog(title, std::nullopt, *guard, body->footer(), DialogSize::large, true);
  });
}

void showExpenseDetailDialog(Gtk::Widget& context, ProviderContainer& container, Expense expense) {
  const auto l10n = currentL10n();
  ProviderContainer* owner = &container;
  // Remembers whether the screen still exists, because edit and delete open over it only after
  // this dialog has closed.
  WidgetLiveness screen(context);
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    body->set_name("expense-detail");
    std::vector<Gtk::Widget*> cells;
    cells.push_back(Gtk::make_managed<DetailCell>(DetailCell::Options{
        .icon = IconCodes::localOffer, .label = "ID", .valueWidget = Gtk::make_managed<CopyableId>(expense.id)}));
    cells.push_back(Gtk::make_managed<DetailCell>(DetailCell::Options{
        .icon = IconCodes::dateRange, .label = std::string(l10n->sFecha()), .value = formatTurnDateTime(expense.createdAt)}));
    cells.push_back(Gtk::make_managed<DetailCell>(
        DetailCell::Options{.icon = IconCodes::category, .label = std::string(l10n->sCategoria()), .value = expense.category}));
    cells.push_back(Gtk::make_managed<DetailCell>(DetailCell::Options{
        .icon = IconCodes::description, .label = std::string(l10n->productDescriptionLabel()), .value = expense.description}));
    cells.push_back(Gtk::make_managed<DetailCell>(DetailCell::Options{
        .icon = IconCodes::attachMoney, .label = std::string(l10n->sMonto()), .value = plainMoneyText(expense.amount)}));
    body->pack_start(*Gtk::make_managed<DetailGrid>(cells), Gtk::PACK_SHRINK);
    // Stays null for users who are not administrators, so their detail dialog has no edit or
    // delete button. The role is read once, while the dialog is being built.
    Gtk::Widget* footer = nullptr;
    if (signedInAdministrator(container)) {
      // Each closes the detail, then opens its dialog over the screen.
      auto after = [screen, owner, expense, handle](bool remove) {
        handle.close();
        // Waits for the main loop to be idle, so the click handler has returned and the close has
        // been asked for before the next dialog opens. By then the screen may have gone as well;
        // in that case nothing opens.
        Glib::signal_idle().connect_once([screen, owner, expense, remove] {
          Gtk::Widget* mounted = screen.mounted();
          if (mounted == nullptr) return;
          if (remove) confirmDeleteExpense(*mounted, *owner, expense);
          else showExpenseDialog(*mounted, *owner, expense);
        });
      };
      footer = makeDialogFooter({TarvexDialogAction{.label = std::string(l10n->commonDelete()),
                                                    .onPressed = [after] { after(true); },
                                                    .kind = TarvexDialogActionKind::destructive,
                                                    .icon = IconCodes::deleteOutline,
                                                    .name = "expense-detail-delete"},
                                 TarvexDialogAction{.label = std::string(l10n->commonEdit()),
                                                    .onPressed = [after] { after(false); },
                                                    .kind = TarvexDialogActionKind::primary,
                                                    .icon = IconCodes::edit,
                                                    .name = "expense-detail-edit"}});
    }
    body->show_all();
    return makeResponsiveDialog(std::string(l10n->sDetalleDeGasto()), std::string(l10n->sInformacionDelGastoRegistrado()),
                                *body, footer, DialogSize::large, true);
  });
}

void confirmDeleteExpense(Gtk::Widget& context, ProviderContainer& container, Expense expense) {
  const auto l10n = currentL10n();
  ProviderContainer* owner = &container;
  // Only the id is needed for the deletion, so the closure keeps that and not the whole expense.
  const std::string id = expense.id;
  showReasonedDeleteDialog(context, ReasonedDeleteOptions{.title = std::string(l10n->sEliminarGasto()),
                                                          .message = std::string(l10n->sEliminarEsteGasto()),
                                                          .remove = [owner, id](std::string reason) {
                                                            // The task is returned, not started here, so the
                                                            // dialog that asked for the reason gets the outcome,
                                                            // including the exception of a failed deletion.
                                                            return deleteExpenseChecked(owner, id, std::move(reason));
                                                          }});
}

}  // namespace tarvex
