// SPDX-License-Identifier: MIT
#include "features/product_categories/product_categories_view.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/streams/subscription.h"
#include "core/utils/trim.h"
#include "features/common/color/tarvex_color_picker.h"
#include "features/common/dialogs/deletion_confirmation.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/common/forms/form_dialog.h"
#include "features/common/forms/record_form.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/icons/look_pickers.h"
#include "features/common/icons/tarvex_icon_picker.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/kit/step_failure.h"
#include "features/common/layout/card_list_parts.h"
#include "features/common/theme/component_css.h"
#include "presentation/forms/dirty_tracker.h"
#include "presentation/forms/form_group.h"
#include "presentation/forms/form_validators.h"
#include "presentation/forms/validation_messages.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/icons/product_category_icon.h"
#include "presentation/product_categories/product_categories_state.h"
#include "repositories/product_categories/product_category_repository_provider.h"

namespace tarvex {
namespace {

// Shows the product categories as cards with a usage summary above or beside no other state than
// two cached lists, and edits one category at a time in a form dialog. The categories watch
// redraws the cards and, through render's second callback, the summary; the products watch redraws
// the summary alone. Saving and deleting go to the repository functions and never touch the cached
// lists, so the page changes only when a watch reports new data.
const ComponentCss categoriesCss("product-categories", R"(
.product-categories-summary-heading { color: @text_primary; font-weight: 700; font-size: 12px; }
)");

// The name lives in a form control, while icon and colour are plain fields outside form_. That is
// why the pickers get a callback that marks tracker_ by hand: a changed colour alone would not
// show up in the form group.
class ProductCategoryForm : public RecordForm<ProductCategory> {
 public:
  ProductCategoryForm(ProviderContainer& container, std::optional<ProductCategory> existing, DialogHandle<bool> dialog)
      : RecordForm(container, std::move(existing), std::move(dialog), "category-form") {
    const auto l10n = currentL10n();
    const std::string startName = existing_ ? existing_->name : std::string();
    // Icon and colour fall back separately. A category with a stored colour but no icon code keeps
    // its colour and gets the icon looked up from its name. The lookup uses the name the dialog
    // opened with; typing a new one does not repeat it.
    iconCode_ = existing_ && existing_->iconCode ? static_cast<int>(*existing_->iconCode)
                                                 : ProductCategoryIcon::forName(startName);
    colour_ = existing_ && existing_->colorValue ? static_cast<Argb>(*existing_->colorValue)
                                                 : ProductCategoryIcon::colorForName(startName);
    name_ = std::make_shared<FormControl<std::string>>(startName);
    form_ = std::make_shared<FormGroup>();
    form_->add("name", name_);
    tracker_ = DirtyTracker::forForm(form_);
    // Keyed by the validators' own keys, so a validator added in save() needs an entry here for
    // its text. The required message is a function and reads the language when it is called.
    ValidationMessages messages{{Validators::requiredKey, [] { return std::string(currentL10n()->sElNombreEsObligatorio()); }},
                                {Validators::maxLengthKey, maxLengthMessage(Validators::kLabelColumnMaxLength)}};
    pack_start(*Gtk::make_managed<TarvexTextInput>(
                   name_, TarvexTextInputOptions{.name = "category-form-name",
                                                 .label = std::string(l10n->sNombreDeLaCategoria()),
                                                 .autofocus = true,
                                                 .messages = messages}),
               Gtk::PACK_SHRINK);
    const LookPickers look = makeLookPickersOver(iconCode_, colour_, [this] { tracker_->mark(); });
    look.icons->set_name("category-form-icons");
    pack_start(*look.icons, Gtk::PACK_SHRINK);
    look.colours->set_name("category-form-colours");
    pack_start(*look.colours, Gtk::PACK_SHRINK);
    // footer_ is set once to this holder. Later renders swap only the holder's child, so the
    // pointer stays good.
    footerHolder_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    footer_ = footerHolder_;
    renderFooter();
  }

 private:
  // Runs in scope_ as a coroutine: validates, locks the footer, awaits the repository, then closes
  // the dialog or shows the failure. Exceptions from the save end here and do not reach the scope.
  Task<void> save() {
    // The name is validated on saving only.
    name_->setValidators({[](const std::optional<std::string>& value) -> std::optional<std::string> {
                            // Trimming serves this test only: a name of three spaces counts as
                            // missing, while a name with text passes and goes into the draft as
                            // typed.
                            if (trimWhiteSpace(value.value_or("")).empty()) return Validators::requiredKey;
                            return std::nullopt;
                          },
                          Validators::maxLength(Validators::kLabelColumnMaxLength)});
    name_->markAsTouched();
    // The validators must be set before this line, which reads their result. saving_ stops a
    // second run: two presses can each queue a save before the footer is rebuilt, and the later
    // one returns here.
    if (!name_->valid() || saving_) co_return;
    saving_ = true;
    renderFooter();
    // Taken before the await, because the form may be destroyed while the save is pending. After
    // it, members may be used only once mounted() has answered non-null.
    WidgetLiveness liveness(*this);
    try {
      auto saving = saveProductCategory(container_, existing_,
                                        ProductCategoryDraft{.name = name_->value().value_or(""),
                                                             .iconCode = iconCode_,
                                                             .colorValue = colour_});
      co_await std::move(saving);
      if (liveness.mounted() != nullptr) {
        // Reset before closing, so the saved input no longer counts as unsaved edits when the
        // dialog goes.
        tracker_->reset();
        dialog_.close(true);
      }
    } catch (...) {
      showStepFailure(liveness);
    }
    // Reached after success and failure alike. After a failure it unlocks the button, so the user
    // can try again with the input still in place.
    if (liveness.mounted() != nullptr) {
      saving_ = false;
      renderFooter();
    }
  }

  // Busy while saving; built again when that changes.
  void renderFooter() {
    const auto l10n = currentL10n();
    clearChildren(*footerHolder_);
    auto* footer = makeDialogFooter(
        {cancelDialogAction([dialog = dialog_] { dialog.close(); }, "category-form-cancel"),
         TarvexDialogAction{.label = std::string(existing_ ? l10n->commonSave() : l10n->commonCreate()),
                            // After the press: the save rebuilds this footer.
                            .onPressed =
                                [this] {
                                  // whileAlive ties the queued call to the form, which may be
                                  // closed between the press and the idle turn.
                                  Glib::signal_idle().connect_once(
                                      whileAlive(*this, [this] { scope_.spawn(save()); }));
                                },
                            .kind = TarvexDialogActionKind::primary,
                            .icon = existing_ ? IconCodes::save : IconCodes::add,
                            .loading = saving_,
                            .disabled = saving_,
                            .name = "category-form-save"}});
    footerHolder_->pack_start(*footer, Gtk::PACK_EXPAND_WIDGET);
    footerHolder_->show_all();
  }

  std::shared_ptr<FormControl<std::string>> name_;
  std::shared_ptr<FormGroup> form_;
  Gtk::Box* footerHolder_ = nullptr;
  int iconCode_ = 0;
  Argb colour_ = 0;
  // True from a passed validation until the save ends; it guards save() and sets the primary
  // button's loading and disabled states.
  bool saving_ = false;
  // Declared last and so destroyed first, while the controls and flags that a running save uses
  // still exist.
  AsyncScope scope_;
};

}  // namespace

// The one optional decides everything: no value means a new category, and the form uses the same
// test for its button's label and icon.
void showProductCategoryFormDialog(Gtk::Widget& context, ProviderContainer& container,
                                   std::optional<ProductCategory> existing) {
  const auto l10n = currentL10n();
  const std::string title(existing ? l10n->sEditarCategoria() : l10n->sNuevaCategoria());
  showFormDialog<ProductCategoryForm>(context, title, std::nullopt, container, existing);
}

ProductCategoriesView::ProductCategoriesView(ProviderContainer& container)
    : CardListPage(Options{
          .name = "product-categories",
          .errorTitle = std::string(currentL10n()->sErrorAlCargarCategorias()),
          .empty = {.icon = IconCodes::category,
                    .title = std::string(currentL10n()->sNoHayCategoriasDeProductos()),
                    .message = std::string(currentL10n()->sCreaCategoriasParaClasificarTusProductosYFiltrarlos())},
          .createIcon = IconCodes::add,
          .createLabel = std::string(currentL10n()->sNuevaCategoria()),
          .createName = "product_categories_create",
          .onCreate = [this] { showProductCategoryFormDialog(*this, container_); }}),
      container_(container) {
  categoriesWatch_ = followInto(container_, productCategoriesStreamProvider, categories_, [this] {
    render(categories_, [this](const ProductCategory& category) { return makeCard(category); },
           [this](const std::vector<ProductCategory>&) { renderSummary(); });
  });
  // Products that are loading or failed count as an empty list, so the summary is still drawn,
  // without the top rows.
  productsWatch_ = container_.listen(
      categoriesScreenProductsProvider,
      [this](const AsyncValue<std::vector<Product>>& products) {
        products_ = products.hasValue() ? products.value() : std::vector<Product>{};
        renderSummary();
      },
      {}, true);
}

// Ends liveness in the body, before the members and the base class are torn down, so guarded
// callbacks already find the view gone.
ProductCategoriesView::~ProductCategoriesView() { WidgetLiveness(*this).end(); }

// Called from both watches, in whichever order they report, so it must cope with either list not
// being there yet.
void ProductCategoriesView::renderSummary() {
  const auto l10n = currentL10n();
  const std::vector<ProductCategory> none;
  const CategoriesSummary figures =
      categoriesSummary(categories_.hasValue() ? categories_.value() : none, products_);
  Gtk::Box& summary = clearedSummary();
  addSummaryRow(summary, IconCodes::localOffer, std::string(l10n->sCategoria()), std::to_string(figures.categoryCount),
                "product-categories-summary-count");
  addSummaryRow(summary, IconCodes::inventory, std::string(l10n->sProductos()), std::to_string(figures.productCount),
                "product-categories-summary-products");
  if (figures.productCount > 0) {
    summary.pack_start(*cardListLabel(std::string(l10n->sCategoria()), "product-categories-summary-heading"),
                       Gtk::PACK_SHRINK);
    // Numbers the widget names from zero: the first row is "product-categories-top-0", the second
    // "product-categories-top-1".
    int place = 0;
    for (const CategoryUsage& usage : figures.top)
      addSummaryRow(summary, IconCodes::localOffer, usage.name, usage.text(),
                    "product-categories-top-" + std::to_string(place++));
  }
  showSummary();
}

// The buttons' callbacks hold their own copy of the category, as the reference may not outlive the
// render. The edit form therefore starts from the values this card shows.
Gtk::Widget* ProductCategoriesView::makeCard(const ProductCategory& category) {
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  card->set_name("product-category-" + category.id);
  card->get_style_context()->add_class("list-card");
  card->pack_start(*colourIconCircle(shownCategoryIcon(category), shownCategoryColour(category), 40), Gtk::PACK_SHRINK);
  auto* name = cardListLabel(category.name, kListTitleClass);
  name->set_ellipsize(Pango::ELLIPSIZE_END);
  card->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
  card->pack_start(*cardActionButton(CardAction::edit, "product-category-edit-" + category.id,
                                     [this, category] { showProductCategoryFormDialog(*this, container_, category); }),
                   Gtk::PACK_SHRINK);
  card->pack_start(*cardActionButton(CardAction::remove, "product-category-delete-" + category.id,
                                     [this, category] { confirmDelete(category); }),
                   Gtk::PACK_SHRINK);
  return card;
}

// The delete callback takes the container's address and a copied id instead of the view or the
// category, so it uses neither when it runs.
void ProductCategoriesView::confirmDelete(const ProductCategory& category) {
  const auto l10n = currentL10n();
  ProviderContainer* owner = &container_;
  const std::string id = category.id;
  confirmDeletion(*this, scope_, std::string(l10n->sEliminarCategoria()),
                  l10n->sEliminarCategoriaArg0LosProductos(category.name),
                  [owner, id] { return deleteProductCategory(*owner, id); });
}

}  // namespace tarvex
