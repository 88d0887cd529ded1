// SPDX-License-Identifier: MIT
#include "features/product_categories/product_categories_view.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/stack.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/streams/subscription.h"
#include "core/utils/trim.h"
#include "features/common/color/tarvex_color_picker.h"
#include "features/common/kit/async_content.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/common/forms/unsaved_changes_guard.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/icons/tarvex_icon.h"
#include "features/common/icons/tarvex_icon_picker.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/buttons.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/own_colour_css.h"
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

const ComponentCss categoriesCss("product-categories", R"(
.product-category-card { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 12px; padding: 10px 12px; }
.product-category-name { color: @text_primary; font-weight: 600; }
.product-category-edit { color: @primary; }
.product-category-delete { color: @error; }
.product-categories-summary { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 12px; padding: 16px; }
.product-categories-summary-title { color: @text_primary; font-weight: 700; }
.product-categories-summary-heading { color: @text_primary; font-weight: 700; font-size: 12px; }
.product-categories-muted { color: @text_secondary; }
)");

constexpr int kCategoriesWideFrom = 1024;

Gtk::Label* categoryLabel(const std::string& text, const char* cssClass, const std::string& name = {}) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  if (cssClass != nullptr) label->get_style_context()->add_class(cssClass);
  if (!name.empty()) label->set_name(name);
  return label;
}

std::string circleCss(Argb colour) {
  const Argb faint = (colour & 0x00FFFFFFu) | (static_cast<Argb>(0.15 * 255) << 24);
  return "* { background-color: " + cssColour(faint) + "; border-radius: 20px; min-width: 40px; min-height: 40px; }";
}

class ProductCategoryForm : public Gtk::Box {
 public:
  ProductCategoryForm(ProviderContainer& container, std::optional<ProductCategory> existing, DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
        container_(container),
        existing_(std::move(existing)),
        dialog_(std::move(dialog)) {
    set_name("category-form");
    const auto l10n = currentL10n();
    const std::string startName = existing_ ? existing_->name : std::string();
    iconCode_ = existing_ && existing_->iconCode ? static_cast<int>(*existing_->iconCode)
                                                 : ProductCategoryIcon::forName(startName);
    colour_ = existing_ && existing_->colorValue ? static_cast<Argb>(*existing_->colorValue)
                                                 : ProductCategoryIcon::colorForName(startName);
    name_ = std::make_shared<FormControl<std::string>>(startName);
    form_ = std::make_shared<FormGroup>();
    form_->add("name", name_);
    tracker_ = DirtyTracker::forForm(form_);
    ValidationMessages messages{{Validators::requiredKey, [] { return std::string(currentL10n()->sElNombreEsObligatorio()); }},
                                {Validators::maxLengthKey, maxLengthMessage(Validators::kLabelColumnMaxLength)}};
    pack_start(*Gtk::make_managed<TarvexTextInput>(
                   name_, TarvexTextInputOptions{.name = "category-form-name",
                                                 .label = std::string(l10n->sNombreDeLaCategoria()),
                                                 .autofocus = true,
                                                 .messages = messages}),
               Gtk::PACK_SHRINK);
    icons_ = Gtk::make_managed<TarvexIconPicker>(
        iconCode_,
        [this](int code) {
          iconCode_ = code;
          tracker_->mark();
        },
        colour_, 200);
    icons_->set_name("category-form-icons");
    pack_start(*icons_, Gtk::PACK_SHRINK);
    auto* colours = Gtk::make_managed<TarvexColorPicker>(colour_, [this](Argb colour) {
      colour_ = colour;
      icons_->setColorValue(colour);
      tracker_->mark();
    });
    colours->set_name("category-form-colours");
    pack_start(*colours, Gtk::PACK_SHRINK);
    footer_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    renderFooter();
  }

  Gtk::Widget* footer() { return footer_; }
  std::shared_ptr<DirtyTracker> tracker() const { return tracker_; }

 private:
  Task<void> save() {
    // The name is validated on saving only.
    name_->setValidators({[](const std::optional<std::string>& value) -> std::optional<std::string> {
                            if (trimWhiteSpace(value.value_or("")).empty()) return Validators::requiredKey;
                            return std::nullopt;
                          },
                          Validators::maxLength(Validators::kLabelColumnMaxLength)});
    name_->markAsTouched();
    if (!name_->valid() || saving_) co_return;
    saving_ = true;
    renderFooter();
    WidgetLiveness liveness(*this);
    try {
      auto saving = saveProductCategory(container_, existing_,
                                        ProductCategoryDraft{.name = name_->value().value_or(""),
                                                             .iconCode = iconCode_,
                                                             .colorValue = colour_});
      co_await std::move(saving);
      if (liveness.mounted() != nullptr) {
        tracker_->reset();
        dialog_.close(true);
      }
    } catch (const OperationCancelled&) {
      throw;
    } catch (...) {
      if (Gtk::Widget* mounted = liveness.mounted()) showCaughtErrorSnackbar(*mounted, std::current_exception());
    }
    if (liveness.mounted() != nullptr) {
      saving_ = false;
      renderFooter();
    }
  }

  // Busy while saving; built again when that changes.
  void renderFooter() {
    const auto l10n = currentL10n();
    clearChildren(*footer_);
    auto* footer = makeDialogFooter(
        {cancelDialogAction([dialog = dialog_] { dialog.close(); }, "category-form-cancel"),
         TarvexDialogAction{.label = std::string(existing_ ? l10n->commonSave() : l10n->commonCreate()),
                            // After the press: the save rebuilds this footer.
                            .onPressed =
                                [this] {
                                  Glib::signal_idle().connect_once(
                                      whileAlive(*this, [this] { scope_.spawn(save()); }));
                                },
                            .kind = TarvexDialogActionKind::primary,
                            .icon = existing_ ? IconCodes::save : IconCodes::add,
                            .loading = saving_,
                            .disabled = saving_,
                            .name = "category-form-save"}});
    footer_->pack_start(*footer, Gtk::PACK_EXPAND_WIDGET);
    footer_->show_all();
  }

  ProviderContainer& container_;
  std::optional<ProductCategory> existing_;
  DialogHandle<bool> dialog_;
  std::shared_ptr<FormControl<std::string>> name_;
  std::shared_ptr<FormGroup> form_;
  std::shared_ptr<DirtyTracker> tracker_;
  TarvexIconPicker* icons_ = nullptr;
  Gtk::Box* footer_ = nullptr;
  int iconCode_ = 0;
  Argb colour_ = 0;
  bool saving_ = false;
  AsyncScope scope_;
};

}  // namespace

void showProductCategoryFormDialog(Gtk::Widget& context, ProviderContainer& container,
                                   std::optional<ProductCategory> existing) {
  const auto l10n = currentL10n();
  const std::string title(existing ? l10n->sEditarCategoria() : l10n->sNuevaCategoria());
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<ProductCategoryForm>(container, std::move(existing), handle);
    std::weak_ptr<DirtyTracker> tracker = body->tracker();
    auto* guard = Gtk::make_managed<UnsavedChangesGuard>(
        [tracker] {
          auto held = tracker.lock();
          return held && held->isDirty();
        },
        *body);
    return makeResponsiveDialog(title, std::nullopt, *guard, body->footer(), DialogSize::large, true);
  });
}

ProductCategoriesView::ProductCategoriesView(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container) {
  set_name("product-categories");
  const auto l10n = currentL10n();
  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  auto* empty = Gtk::make_managed<EmptyState>(
      EmptyState::Options{.icon = IconCodes::category,
                          .title = std::string(l10n->sNoHayCategoriasDeProductos()),
                          .message = std::string(l10n->sCreaCategoriasParaClasificarTusProductosYFiltrarlos())});
  empty->set_name("product-categories-empty");
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  content_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  content_->set_margin_start(16);
  content_->set_margin_end(16);
  content_->set_margin_top(16);
  content_->set_margin_bottom(96);
  list_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  list_->set_name("product-categories-list");
  list_->set_hexpand(true);
  list_->set_valign(Gtk::ALIGN_START);
  summary_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  summary_->set_name("product-categories-summary");
  summary_->get_style_context()->add_class("product-categories-summary");
  summary_->set_valign(Gtk::ALIGN_START);
  content_->pack_start(*summary_, Gtk::PACK_SHRINK);
  content_->pack_start(*list_, Gtk::PACK_SHRINK);
  scroller->add(*content_);
  states_ = Gtk::make_managed<AsyncContent>(
      *scroller, AsyncContent::Options{.name = "product-categories",
                                       .errorTitle = std::string(l10n->sErrorAlCargarCategorias()),
                                       .empty = empty});
  overlay->add(*states_);
  auto* create = Gtk::make_managed<ResponsiveFloatingButton>(
      IconCodes::add, std::string(l10n->sNuevaCategoria()), [this] { showProductCategoryFormDialog(*this, container_); });
  create->set_name("product_categories_create");
  create->set_halign(Gtk::ALIGN_END);
  create->set_valign(Gtk::ALIGN_END);
  create->set_margin_end(16);
  create->set_margin_bottom(16);
  overlay->add_overlay(*create);
  pack_start(*overlay, Gtk::PACK_EXPAND_WIDGET);
  show_all();

  categoriesWatch_ = container_.listen(
      productCategoriesStreamProvider,
      [this](const AsyncValue<std::vector<ProductCategory>>& categories) {
        categories_ = categories;
        render();
      },
      {}, true);
  productsWatch_ = container_.listen(
      categoriesScreenProductsProvider,
      [this](const AsyncValue<std::vector<Product>>& products) {
        products_ = products.hasValue() ? products.value() : std::vector<Product>{};
        renderSummary();
      },
      {}, true);
}

ProductCategoriesView::~ProductCategoriesView() = default;

void ProductCategoriesView::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const bool wide = allocation.get_width() >= kCategoriesWideFrom;
  if (wide_ == wide) return;
  wide_ = wide;
  Glib::signal_idle().connect_once(whileAlive(*this, [this, wide] { layOut(wide); }));
}

// Wide: the list beside a 300-wide summary; narrow: the summary above the list.
void ProductCategoriesView::layOut(bool wide) {
  content_->set_orientation(wide ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL);
  content_->reorder_child(*list_, wide ? 0 : 1);
  summary_->set_size_request(wide ? 300 : -1, -1);
  content_->child_property_expand(*list_) = wide;
}

void ProductCategoriesView::render() {
  const auto l10n = currentL10n();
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
  clearChildren(*list_);
  for (const ProductCategory& category : categories_.value()) list_->pack_start(*makeCard(category), Gtk::PACK_SHRINK);
  list_->show_all();
  renderSummary();
  states_->showContent();
}

void ProductCategoriesView::renderSummary() {
  const auto l10n = currentL10n();
  clearChildren(*summary_);
  const std::vector<ProductCategory> none;
  const CategoriesSummary figures =
      categoriesSummary(categories_.hasValue() ? categories_.value() : none, products_);
  summary_->pack_start(*categoryLabel(std::string(l10n->sResumen()), "product-categories-summary-title"),
                       Gtk::PACK_SHRINK);
  auto line = [](int icon, const std::string& label, const std::string& value, const std::string& name) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->pack_start(*Gtk::make_managed<IconGlyph>(icon, 18), Gtk::PACK_SHRINK);
    row->pack_start(*categoryLabel(label, "product-categories-muted"), Gtk::PACK_EXPAND_WIDGET);
    auto* text = categoryLabel(value, nullptr, name);
    text->set_xalign(1);
    row->pack_start(*text, Gtk::PACK_SHRINK);
    return row;
  };
  summary_->pack_start(*line(IconCodes::localOffer, std::string(l10n->sCategoria()),
                             std::to_string(figures.categoryCount), "product-categories-summary-count"),
                       Gtk::PACK_SHRINK);
  summary_->pack_start(*line(IconCodes::inventory, std::string(l10n->sProductos()),
                             std::to_string(figures.productCount), "product-categories-summary-products"),
                       Gtk::PACK_SHRINK);
  if (figures.productCount > 0) {
    summary_->pack_start(*categoryLabel(std::string(l10n->sCategoria()), "product-categories-summary-heading"),
                         Gtk::PACK_SHRINK);
    int place = 0;
    for (const CategoryUsage& usage : figures.top) {
      summary_->pack_start(*line(IconCodes::localOffer, usage.name, usage.text(),
                                 "product-categories-top-" + std::to_string(place++)),
                           Gtk::PACK_SHRINK);
    }
  }
  summary_->show_all();
}

Gtk::Widget* ProductCategoriesView::makeCard(const ProductCategory& category) {
  const auto l10n = currentL10n();
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  card->set_name("product-category-" + category.id);
  card->get_style_context()->add_class("product-category-card");
  const Argb colour = shownCategoryColour(category);
  auto* circle = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  auto* icon = Gtk::make_managed<TarvexIcon>(shownCategoryIcon(category), 20, colour);
  icon->set_halign(Gtk::ALIGN_CENTER);
  icon->set_valign(Gtk::ALIGN_CENTER);
  icon->set_vexpand(true);
  circle->pack_start(*icon, Gtk::PACK_EXPAND_WIDGET);
  setOwnColourCss(*circle, circleCss(colour));
  card->pack_start(*circle, Gtk::PACK_SHRINK);
  auto* name = categoryLabel(category.name, "product-category-name");
  name->set_ellipsize(Pango::ELLIPSIZE_END);
  card->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
  auto button = [](int glyph, const std::string& widgetName, const char* cssClass, const std::string& tooltip) {
    auto* b = Gtk::make_managed<Gtk::Button>();
    b->add(*Gtk::make_managed<IconGlyph>(glyph, 20));
    b->set_relief(Gtk::RELIEF_NONE);
    b->set_name(widgetName);
    b->set_tooltip_text(tooltip);
    b->get_style_context()->add_class(cssClass);
    b->set_valign(Gtk::ALIGN_CENTER);
    return b;
  };
  auto* edit = button(IconCodes::edit, "product-category-edit-" + category.id, "product-category-edit",
                      std::string(l10n->commonEdit()));
  edit->signal_clicked().connect([this, category] { showProductCategoryFormDialog(*this, container_, category); });
  card->pack_start(*edit, Gtk::PACK_SHRINK);
  auto* remove = button(IconCodes::deleteOutline, "product-category-delete-" + category.id, "product-category-delete",
                        std::string(l10n->commonDelete()));
  remove->signal_clicked().connect([this, category] { confirmDelete(category); });
  card->pack_start(*remove, Gtk::PACK_SHRINK);
  return card;
}

void ProductCategoriesView::confirmDelete(const ProductCategory& category) {
  const auto l10n = currentL10n();
  ProviderContainer* owner = &container_;
  const std::string id = category.id;
  showBinaryDialog(*this, BinaryDialogOptions{
                              .title = std::string(l10n->sEliminarCategoria()),
                              .message = l10n->sEliminarCategoriaArg0LosProductos(category.name),
                              .onNegative = [](const DialogHandle<bool>& dialog) { dialog.close(); },
                              .onPositive =
                                  [this, owner, id](const DialogHandle<bool>& dialog) {
                                    scope_.spawn([](ProviderContainer* c, std::string categoryId,
                                                    DialogHandle<bool> handle) -> Task<void> {
                                      auto removing = deleteProductCategory(*c, std::move(categoryId));
                                      co_await std::move(removing);
                                      handle.close();
                                    }(owner, id, dialog));
                                  },
                              .isDestructive = true,
                              .positiveButton = std::string(l10n->commonDelete())});
}

}  // namespace tarvex
