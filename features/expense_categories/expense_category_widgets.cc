// SPDX-License-Identifier: MIT
#include "features/expense_categories/expense_category_widgets.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "core/streams/subscription.h"
#include "core/utils/trim.h"
#include "core/utils/uuid.h"
#include "features/common/color/tarvex_color_picker.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/common/forms/form_dialog.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/icons/tarvex_icon.h"
#include "features/common/icons/look_pickers.h"
#include "features/common/icons/tarvex_icon_picker.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/kit/step_failure.h"
#include "features/common/layout/card_list_parts.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/own_colour_css.h"
#include "presentation/forms/dirty_tracker.h"
#include "presentation/forms/form_group.h"
#include "presentation/forms/form_validators.h"
#include "presentation/icons/icon_codes.h"
#include "network/sync/command_result.h"
#include "presentation/theme/argb_colour.h"
#include "repositories/expense_categories/expense_category_repository_provider.h"

namespace tarvex {
namespace {

// Builds the widgets that expense screens use for categories: an avatar, a name badge, a create
// and edit form, and a searching picker. The form and the picker's search field are private
// classes, reached through functions that place them in dialogs. The form writes through the
// category repository and hands the saved name to a callback; the picker follows the category
// stream through watchExpenseCategories and hands over the whole chosen category. A category
// without its own icon or colour in the form takes them from a look worked out from its name.
const ComponentCss expenseCategoryWidgetsCss("expense_category_widgets", R"(
.expense-category-badge { border-radius: 8px; padding: 2px 8px; min-height: 20px; }
.expense-category-badge label { font-size: 12px; font-weight: 600; }
.expense-category-badge-loading { background-color: @surface_container_highest; color: @on_surface_variant; }
.expense-category-result { padding: 8px 4px; }
.expense-category-result-name { color: @on_surface; }
)");

// The body of the create and edit dialog, where an empty existing_ means create. The name lives in
// a form control, while icon and colour are plain fields; save() joins the three into one
// category. The tracker and footer it fills in are picked up by showExpenseCategoryFormDialog for
// the dialog around it.
class ExpenseCategoryForm : public Gtk::Box, public FormDialogParts {
 public:
  ExpenseCategoryForm(ProviderContainer& container, std::optional<ExpenseCategory> existing,
                      std::function<void(std::string)> onCreated, DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
        container_(container),
        existing_(std::move(existing)),
        onCreated_(std::move(onCreated)),
        dialog_(std::move(dialog)) {
    set_name("expense-category-form");
    const auto l10n = currentL10n();
    const std::string startName = existing_ ? existing_->name : std::string();
    // Icon and colour fall back to the name's look independently of each other. A category with a
    // stored icon but no stored colour keeps its icon and takes only the colour from byName; a new
    // category takes both.
    const ExpenseCategoryLook byName = expenseCategoryLookForName(startName);
    iconCode_ = existing_ && existing_->iconCode ? static_cast<int>(*existing_->iconCode) : byName.iconCode;
    colour_ = static_cast<Argb>(existing_ && existing_->colorValue ? *existing_->colorValue : byName.colour);
    name_ = std::make_shared<FormControl<std::string>>(startName);
    form_ = std::make_shared<FormGroup>();
    form_->add("name", name_);
    tracker_ = DirtyTracker::forForm(form_);
    // The localisation is asked for inside the lambda, so the text is taken when the message is
    // needed and not when the form is built.
    ValidationMessages messages{
        {Validators::requiredKey, [] { return std::string(currentL10n()->sElNombreEsObligatorio()); }}};
    pack_start(*Gtk::make_managed<TarvexTextInput>(
                   name_, TarvexTextInputOptions{.name = "expense-category-form-name",
                                                 .label = std::string(l10n->sNombreDeLaCategoria()),
                                                 .autofocus = true,
                                                 .messages = messages}),
               Gtk::PACK_SHRINK);
    // Icon and colour are not controls of form_, so the tracker built from that form cannot notice
    // them changing. The callback marks it by hand; without that, leaving after changing only the
    // colour would not count as losing a change.
    const LookPickers look = makeLookPickersOver(iconCode_, colour_, [this] { tracker_->mark(); });
    pack_start(*look.icons, Gtk::PACK_SHRINK);
    pack_start(*look.colours, Gtk::PACK_SHRINK);
    footer_ = makeFormFooter("expense-category-form", existing_.has_value(), dialog_, [this] { scope_.spawn(save()); });
  }

 private:
  // Validates, writes and closes as one coroutine. After the await the form may be gone, so
  // members are touched only behind a liveness check.
  Task<void> save() {
    // The control starts without validators and gets its required rule here, so an empty name is
    // not reported before the first attempt to save.
    name_->setValidators({Validators::required<std::string>()});
    name_->markAsTouched();
    // saving_ stays true while the write is awaited, so a second press returns here instead of
    // writing the category twice.
    if (!name_->valid() || saving_) co_return;
    saving_ = true;
    WidgetLiveness liveness(*this);
    const std::string name = trimWhiteSpace(name_->value().value_or(""));
    try {
      auto repository = container_.read(expenseCategoryRepositoryProvider);
      // An edit starts from a copy of the stored category, so its id, creation time and other
      // fields survive; only name, icon and colour are replaced below. A new category gets its id
      // and creation time here, once.
      ExpenseCategory category = existing_ ? *existing_ : ExpenseCategory{};
      if (!existing_) {
        category.id = generateUuid();
        category.createdAt = DateTime::now();
      }
      category.name = name;
      category.iconCode = iconCode_;
      category.colorValue = static_cast<std::int64_t>(colour_);
      auto writing = existing_ ? repository->update(category) : repository->create(category);
      // A result that reports failure becomes an exception, so it ends in the same catch as an
      // error thrown by the repository, and the closing steps are skipped.
      throwIfFailed(co_await std::move(writing));
      if (liveness.mounted() != nullptr) {
        // The tracker is reset before the close, so the saved values no longer count as unsaved
        // changes when the dialog goes. The callback is copied first because closing may take the
        // form, and onCreated_ with it, down before the call.
        tracker_->reset();
        auto created = onCreated_;
        dialog_.close(true);
        if (created) created(name);
      }
    } catch (...) {
      showStepFailure(liveness);
    }
    // Lets the user try again after a failure. The flag is a member, hence the check that the form
    // is still there.
    if (liveness.mounted() != nullptr) saving_ = false;
  }

  ProviderContainer& container_;
  std::optional<ExpenseCategory> existing_;
  std::function<void(std::string)> onCreated_;
  DialogHandle<bool> dialog_;
  std::shared_ptr<FormControl<std::string>> name_;
  std::shared_ptr<FormGroup> form_;
  int iconCode_ = 0;
  Argb colour_ = 0;
  bool saving_ = false;
  // Declared last and so destroyed first, before the fields that a running save() works with.
  AsyncScope scope_;
};

/// The search field and its live results.
class ExpenseCategorySearch : public Gtk::Box {
 public:
  ExpenseCategorySearch(ProviderContainer& container, std::function<void(const ExpenseCategory&)> onChosen)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), onChosen_(std::move(onChosen)) {
    set_border_width(8);
    const auto l10n = currentL10n();
    search_ = Gtk::make_managed<Gtk::Entry>();
    search_->set_name("expense-category-search");
    search_->set_placeholder_text(std::string(l10n->sBuscarCategoria()));
    search_->set_icon_from_icon_name("edit-find-symbolic", Gtk::ENTRY_ICON_PRIMARY);
    search_->set_icon_from_icon_name("edit-clear-symbolic", Gtk::ENTRY_ICON_SECONDARY);
    search_->set_icon_tooltip_text(std::string(l10n->commonClearSearch()), Gtk::ENTRY_ICON_SECONDARY);
    // Only the clear icon reacts; the magnifier at the start of the field does nothing. Emptying
    // the text fires the changed signal, which renders the full list again, so no separate call is
    // needed.
    search_->signal_icon_release().connect(
        [this](Gtk::EntryIconPosition position, const GdkEventButton*) {
          if (position == Gtk::ENTRY_ICON_SECONDARY) search_->set_text("");
        });
    setAccessibleName(*search_, std::string(l10n->sBuscarCategoria()));
    search_->signal_changed().connect([this] { render(); });
    pack_start(*search_, Gtk::PACK_SHRINK);
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    results_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    scroller->add(*results_);
    faces_ = Gtk::make_managed<AsyncContent>(
        *scroller, AsyncContent::Options{.name = "expense-category-results",
                                         .errorTitle = std::string(l10n->sErrorAlBuscarCategorias())});
    pack_start(*faces_, Gtk::PACK_EXPAND_WIDGET);
    // The watch starts last because its callback, render(), uses search_, results_ and faces_; all
    // three must exist before a list can arrive.
    watch_ = watchExpenseCategories(container, categories_, [this] { render(); });
  }

 private:
  // Rebuilds the results from the latest categories and the current search text. It runs both when
  // the text changes and when the stream delivers, so neither path keeps rows of its own to
  // update.
  void render() {
    // Old rows go before the state is looked at, so the loading, error and empty cases, which
    // return early, leave none behind.
    clearChildren(*results_);
    const auto l10n = currentL10n();
    if (categories_.isLoading()) return faces_->showLoading();
    if (categories_.hasError()) return faces_->showError(categories_.error());
    const std::vector<ExpenseCategory> found = searchExpenseCategories(categories_.value(), search_->get_text());
    if (found.empty()) {
      return faces_->showEmpty(*Gtk::make_managed<EmptyInfo>(
          EmptyInfo::Options{.icon = IconCodes::searchOff, .text = std::string(l10n->sNoSeEncontraronCategorias())}));
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
      // Separators stand only between rows: three results get two, a single result gets none.
      if (i > 0) results_->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
      // A copy, because the click handler outlives both this loop and the found list.
      const ExpenseCategory category = found[i];
      auto* row = Gtk::make_managed<Gtk::Button>();
      row->set_relief(Gtk::RELIEF_NONE);
      row->set_name("expense-category-result-" + category.name);
      row->get_style_context()->add_class("expense-category-result");
      auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      content->pack_start(*makeExpenseCategoryAvatar(expenseCategoryLook(category)), Gtk::PACK_SHRINK);
      auto* name = Gtk::make_managed<Gtk::Label>(category.name);
      name->set_xalign(0);
      name->get_style_context()->add_class("expense-category-result-name");
      content->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
      content->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::arrowForward, 20), Gtk::PACK_SHRINK);
      row->add(*content);
      // The callback is copied to a local before the call, since choosing closes the dialog and
      // may destroy this widget together with onChosen_.
      row->signal_clicked().connect([this, category] {
        auto chosen = onChosen_;
        if (chosen) chosen(category);
      });
      results_->pack_start(*row, Gtk::PACK_SHRINK);
    }
    // GTK 3 widgets start hidden, so rows built after the dialog is on screen have to be shown
    // explicitly.
    results_->show_all();
    faces_->showContent();
  }

  std::function<void(const ExpenseCategory&)> onChosen_;
  // Starts as loading, so typing before the first list arrives shows the loading face and not "no
  // categories found".
  AsyncValue<std::vector<ExpenseCategory>> categories_ = AsyncValue<std::vector<ExpenseCategory>>::loading();
  Gtk::Entry* search_ = nullptr;
  Gtk::Box* results_ = nullptr;
  AsyncContent* faces_ = nullptr;
  // Declared after categories_, which the watch fills by reference, so it is destroyed before it.
  Subscription watch_;
};

}  // namespace

Gtk::Widget* makeExpenseCategoryAvatar(const ExpenseCategoryLook& look) {
  return colourIconCircle(look.iconCode, static_cast<Argb>(look.colour), 40);
}

ExpenseCategoryBadge::ExpenseCategoryBadge(const std::optional<std::vector<ExpenseCategory>>& categories,
                                           const std::string& name)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 4) {
  set_name("expense-category-badge");
  set_halign(Gtk::ALIGN_START);
  set_valign(Gtk::ALIGN_CENTER);
  get_style_context()->add_class("expense-category-badge");
  auto* label = Gtk::make_managed<Gtk::Label>(name);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  // Without a list, a category's own colour can't be known yet, so the badge stops at the name and
  // the muted class. An empty list is different: it goes on and gets a look.
  if (!categories) {
    get_style_context()->add_class("expense-category-badge-loading");
    pack_start(*label, Gtk::PACK_SHRINK);
    return;
  }
  const ExpenseCategoryLook look = expenseCategoryLookOfName(*categories, name);
  pack_start(*Gtk::make_managed<TarvexIcon>(look.iconCode, 14, static_cast<Argb>(look.colour)), Gtk::PACK_SHRINK);
  pack_start(*label, Gtk::PACK_SHRINK);
  // The text colour is forced opaque by setting the top byte: 0x80336699 becomes 0xFF336699. The
  // background uses the same colour at 12 %, so the name stays readable on it.
  setOwnColourCss(*this, "* { color: " + cssColour(static_cast<Argb>(look.colour) | 0xFF000000u) +
                             "; background-color: " + cssColour(withOpacity(static_cast<Argb>(look.colour), 0.12)) + "; }");
}

void showExpenseCategoryFormDialog(Gtk::Widget& context, ProviderContainer& container,
                                   std::optional<ExpenseCategory> existing, std::function<void(std::string)> onCreated) {
  const auto l10n = currentL10n();
  // The title is settled before the builder below moves `existing` away; asked afterwards, the
  // choice between edit and new would rest on a moved-from value.
  const std::string title(existing ? l10n->sEditarCategoria() : l10n->sNuevaCategoria());
  // The builder captures this function's parameters by reference and moves two of them into the
  // form, so it has to run during this call and only once.
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<ExpenseCategoryForm>(container, std::move(existing), std::move(onCreated), handle);
    return makeGuardedFormDialog(*body, body->tracker(), body->footer(), title, std::nullopt);
  });
}

Gtk::Widget* newExpenseCategoryButton(const std::string& name, Gtk::Widget& context, ProviderContainer& container,
                                      std::function<void(std::string)> onCreated) {
  const auto l10n = currentL10n();
  auto* add = Gtk::make_managed<Gtk::Button>();
  add->set_name(name);
  add->set_relief(Gtk::RELIEF_NONE);
  add->add(*Gtk::make_managed<IconGlyph>(IconCodes::addCircleOutline, 22));
  add->set_tooltip_text(std::string(l10n->sNuevaCategoria()));
  setAccessibleName(*add, std::string(l10n->sNuevaCategoria()));
  add->set_valign(Gtk::ALIGN_CENTER);
  // The click handler keeps plain pointers, so `context` and `container` must outlive the button.
  Gtk::Widget* over = &context;
  ProviderContainer* owner = &container;
  add->signal_clicked().connect([over, owner, onCreated = std::move(onCreated)] {
    // The callback is passed as a copy, so the button can be pressed again and each new dialog
    // still gets one.
    showExpenseCategoryFormDialog(*over, *owner, std::nullopt, onCreated);
  });
  return add;
}

Subscription watchExpenseCategories(ProviderContainer& container, AsyncValue<std::vector<ExpenseCategory>>& categories,
                                    std::function<void()> changed) {
  // `categories` is handed on as a reference, so the caller must keep it alive as long as the
  // returned subscription. Holding both as members, with the subscription declared later, does
  // that.
  return followInto(container, expenseCategoriesStreamProvider, categories, std::move(changed));
}

void showExpenseCategoryPicker(Gtk::Widget& context, ProviderContainer& container,
                               std::function<void(const ExpenseCategory&)> onChosen) {
  const auto l10n = currentL10n();
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* search = Gtk::make_managed<ExpenseCategorySearch>(
        container, [handle, onChosen](const ExpenseCategory& category) {
          // The choice is delivered before the dialog closes. Both `handle` and `onChosen` are
          // captured by copy, because a row is clicked long after this function has returned.
          if (onChosen) onChosen(category);
          handle.close(true);
        });
    search->set_size_request(-1, 400);
    return makeResponsiveDialog(std::string(l10n->sSeleccionarCategoria()),
                                std::string(l10n->sBuscaYSeleccionaLaCategoriaDelGasto()), *search, nullptr,
                                DialogSize::large, true);
  });
}

}  // namespace tarvex
