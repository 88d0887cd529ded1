// SPDX-License-Identifier: MIT
#include "features/products/upsert_product_view.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/switch.h>

#include <map>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/enums/entity_type.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/barcode/barcode_scanner_dialog.h"
#include "features/common/currency/base_currency_field.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/images/picture_form_guard.h"
#include "features/common/layout/buttons.h"
#include "features/common/popover/field_with_info.h"
#include "features/common/kit/step_failure.h"
#include "features/common/forms/form_dialog.h"
#include "features/common/forms/tarvex_number_input.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/images/entity_images.h"
#include "features/common/images/image_picker.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/containers.h"
#include "features/common/popover/info_icon.h"
#include "features/common/theme/component_css.h"
#include "features/products/upsert_product_ingredients_form.h"
#include "presentation/forms/form_validators.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/product_categories/product_categories_state.h"
#include "presentation/theme/argb_colour.h"
#include "repositories/areas/area_providers.h"
#include "repositories/currencies/currency_providers.h"
#include "repositories/product_categories/product_category_repository_provider.h"

namespace tarvex {
namespace {

// Builds the product editor's dialog body and opens it. The body's constructor creates one shared
// form model and binds the inputs, the picture picker and the recipe section to that model's
// controls. Form state changes then pass through a render step that refreshes the purchase price
// heading and the footer, while two provider subscriptions fill the area and category lists.
// Scanning, price loading and saving run as coroutines in the body's own scope. The footer is
// built by the body but handed to the surrounding dialog, so the two must be put together in the
// same opening step.
std::string categoryGlyphMarkup(const ProductCategory& category) {
  return iconGlyphMarkup(shownCategoryIcon(category), 18, cssColour(withOpacity(shownCategoryColour(category), 1.0)));
}

// The class names are plain strings repeated in caption, makeStatusBox and showStatus, so a rename
// has to be made on both sides or the style silently stops applying. The -on and -off classes are
// alternatives, and showStatus keeps just one of them on the status line.
const ComponentCss productFormCss("product-form", R"(
.product-form-caption { color: @on_surface_variant; font-size: 12px; }
.product-form-status { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 12px; padding: 12px; }
.product-form-status-title { color: @text_primary; font-weight: 600; }
.product-form-status-on { color: @primary; font-size: 12px; }
.product-form-status-off { color: @text_secondary; font-size: 12px; }
)");

// Compared with the width given to the pair itself, not with the window or the dialog. The limit
// is inclusive: a pair 600 wide keeps one row, one 599 wide stacks.
constexpr int kProductFormRowsSideBySideFrom = 600;

// Narrow entries: two number fields side by side must fit a large dialog.
template <class Input>
Input* compact(Input* input) {
  // This sets only the width the entry asks for, not how much can be typed. The entry still grows
  // when its container expands it.
  input->entry().set_width_chars(4);
  return input;
}

// An empty name leaves the widget name alone, so captions that no one has to find by name can omit
// it.
Gtk::Label* caption(const std::string& text, const std::string& name = {}) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->get_style_context()->add_class("product-form-caption");
  if (!name.empty()) label->set_name(name);
  return label;
}

// Shared by both price fields. Each text is looked up inside its lambda, when the message is
// needed, so it follows the language current at that moment and not the one in use when the form
// was built.
ValidationMessages priceMessages() {
  const auto l10n = currentL10n();
  return {{Validators::requiredKey, [] { return std::string(currentL10n()->validationRequired()); }},
          {Validators::minKey, [] { return std::string(currentL10n()->validationMinZero()); }}};
}
// Unlike the price messages this has no text for an empty field, only for a value below the
// minimum.
ValidationMessages stockMessages() {
  return {{Validators::minKey, [] { return std::string(currentL10n()->validationMinZero()); }}};
}

// Two fields in one row from 600 wide, one above the other below.
class FieldPair : public Gtk::Box {
 public:
  FieldPair(Gtk::Widget& left, Gtk::Widget& right) : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12) {
    pack_start(left, Gtk::PACK_EXPAND_WIDGET);
    pack_start(right, Gtk::PACK_EXPAND_WIDGET);
    // Gives both fields the same size, whatever the lengths of their labels or contents.
    set_homogeneous(true);
  }

 protected:
  // Lets the box lay itself out first, then decides from the width it received whether the
  // orientation still fits. A width of 1 or less is what a widget has before its real layout, so
  // it counts as horizontal and does not make the pair stack for a moment.
  void on_size_allocate(Gtk::Allocation& allocation) override {
    Gtk::Box::on_size_allocate(allocation);
    const auto wanted = allocation.get_width() >= kProductFormRowsSideBySideFrom || allocation.get_width() <= 1
                            ? Gtk::ORIENTATION_HORIZONTAL
                            : Gtk::ORIENTATION_VERTICAL;
    // Without this exit each allocation would schedule another change, and the layout would never
    // settle.
    if (wanted == get_orientation()) return;
    // Changing the orientation asks for a new layout, which must not happen in the middle of the
    // current one, so it waits for the idle loop. By then the widget may be gone, hence the
    // whileAlive wrapper.
    Glib::signal_idle().connect_once(whileAlive(*this, [this, wanted] { set_orientation(wanted); }));
  }
};

class UpsertProductBody : public Gtk::Box {
 public:
  // The form model is created in the initialiser list because nearly every widget below takes a
  // control from it. The constructor body then adds the sections from top to bottom in the order
  // they are shown, and subscribes only once the widgets that the callbacks touch exist.
  UpsertProductBody(ProviderContainer& container, UpsertProductViewArgs args, DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
        container_(container),
        dialog_(std::move(dialog)),
        form_(std::make_shared<ProductFormNotifier>(container, std::move(args.param), std::move(args.prefillCode),
                                                    std::move(args.initialCategoryId))) {
    set_name("product-form");
    const auto l10n = currentL10n();
    using F = ProductFormNotifier;

    pack_start(*Gtk::make_managed<SectionLabel>(IconCodes::info, std::string(l10n->productGeneralInfo())),
               Gtk::PACK_SHRINK);
    auto* name = Gtk::make_managed<TarvexTextInput>(
        form_->control<std::string>(F::kName),
        TarvexTextInputOptions{.name = "product-form-name", .label = std::string(l10n->productNameLabel()),
                               .action = TextInputAction::next});
    pack_start(*entryWithInfo(*name, std::string(l10n->productNameLabel()),
                              std::string(l10n->sElNombreConElQueSeIdentificaElProducto())),
               Gtk::PACK_SHRINK);
    auto* scan =
        flatIconButton(IconCodes::qrCodeScanner, "product-form-scan", std::string(l10n->sEscanearCodigoDeBarras()),
                       {.size = 20, .centred = false});
    // The coroutine belongs to scope_, so its lifetime is tied to this body and not to the click.
    scan->signal_clicked().connect([this] { scope_.spawn(scanCode()); });
    auto* code = Gtk::make_managed<TarvexTextInput>(
        form_->control<std::string>(F::kCode),
        TarvexTextInputOptions{.name = "product-form-code", .label = std::string(l10n->productCodeLabel()),
                               .action = TextInputAction::next, .trailing = scan});
    pack_start(*entryWithInfo(*code, std::string(l10n->productCodeLabel()),
                              std::string(l10n->sCodigoUnicoDelProductoPuedeSerUnCodigo())),
               Gtk::PACK_SHRINK);

    // Both holders start empty and keep their place in the form, while renderAreas and
    // renderCategories swap a progress bar, a bare caption or a list into them.
    areaHolder_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    categoryHolder_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    pack_start(
        *Gtk::make_managed<FieldPair>(*entryWithInfo(*areaHolder_, std::string(l10n->sAreaDestinoDeComanda()),
                                                     std::string(l10n->sElAreaODepartamentoAlQuePerteneceEl())),
                                      *entryWithInfo(*categoryHolder_, std::string(l10n->sCategoria()),
                                                     std::string(l10n->sLaCategoriaALaQuePerteneceElProducto()))),
        Gtk::PACK_SHRINK);
    auto* description = Gtk::make_managed<TarvexTextInput>(
        form_->control<std::string>(F::kDescription),
        TarvexTextInputOptions{.name = "product-form-description", .label = std::string(l10n->productDescriptionLabel())});
    pack_start(*entryWithInfo(*description, std::string(l10n->productDescriptionLabel()),
                              std::string(l10n->sInformacionAdicionalSobreElProductoIngredientesPresentacionNotas())),
               Gtk::PACK_SHRINK);

    pack_start(*Gtk::make_managed<SectionLabel>(IconCodes::attachMoney, std::string(l10n->productPricesTitle())),
               Gtk::PACK_SHRINK);
    auto* buyBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    // The purchase price has its caption outside the input, with no text yet, because its wording
    // depends on whether the product has ingredients. The first render fills it in.
    priceBuyTitle_ = caption("", "product-form-price-buy-title");
    buyBox->pack_start(*priceBuyTitle_, Gtk::PACK_SHRINK);
    auto* buyCurrency = Gtk::make_managed<CurrencyEquivalentsButton>(container_, "product-form-price-buy-currency");
    priceBuy_ = Gtk::make_managed<TarvexNumberInput>(
        form_->control<double>(F::kPriceBuy),
        TarvexNumberInputOptions{
            .name = "product-form-price-buy", .prefix = "$", .leading = buyCurrency, .messages = priceMessages()});
    // The button and the input need each other: the input takes the button as its leading widget,
    // so the button can be bound only after the input exists. The lambda reads the control when
    // called and so gives the current amount, not the one at construction.
    buyCurrency->bind(*priceBuy_, [this] { return form_->control<double>(F::kPriceBuy)->value(); });
    buyBox->pack_start(*compact(priceBuy_), Gtk::PACK_SHRINK);
    // Stays empty until render puts in the info icon that matches the current caption.
    priceBuyInfo_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    auto* buyRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    buyRow->pack_start(*buyBox, Gtk::PACK_EXPAND_WIDGET);
    buyRow->pack_start(*priceBuyInfo_, Gtk::PACK_SHRINK);
    auto* sellCurrency = Gtk::make_managed<CurrencyEquivalentsButton>(container_, "product-form-price-sell-currency");
    priceSell_ = Gtk::make_managed<TarvexNumberInput>(
        form_->control<double>(F::kPriceSell),
        TarvexNumberInputOptions{.name = "product-form-price-sell", .label = std::string(l10n->productSalePrice()),
                                 .prefix = "$", .leading = sellCurrency, .messages = priceMessages()});
    sellCurrency->bind(*priceSell_, [this] { return form_->control<double>(F::kPriceSell)->value(); });
    auto* sell = compact(priceSell_);
    pack_start(
        *Gtk::make_managed<FieldPair>(*buyRow, *entryWithInfo(*sell, std::string(l10n->productSalePrice()),
                                                              std::string(l10n->sElPrecioAlQueSeVendeElProducto()))),
        Gtk::PACK_SHRINK);
    // The current stock is bound as a double and the minimum as a long long, so the two controls
    // must be requested with different types even though the fields look alike.
    auto* stock = compact(Gtk::make_managed<TarvexNumberInput>(
        form_->control<double>(F::kStock),
        TarvexNumberInputOptions{.name = "product-form-stock", .label = std::string(l10n->productCurrentStock()),
                                 .messages = stockMessages()}));
    auto* stockMin = compact(Gtk::make_managed<TarvexNumberInput>(
        form_->control<long long>(F::kStockMin),
        TarvexNumberInputOptions{.name = "product-form-stock-min", .label = std::string(l10n->productMinStock()),
                                 .messages = stockMessages()}));
    pack_start(*Gtk::make_managed<FieldPair>(
                   *entryWithInfo(*stock, std::string(l10n->sStockActual2()),
                                  std::string(l10n->sLaCantidadDeUnidadesDisponiblesEnInventarioEnEste())),
                   *entryWithInfo(*stockMin, std::string(l10n->productMinStock()),
                                  std::string(l10n->sLaCantidadMinimaDeUnidadesQueDebeHaberEn()))),
               Gtk::PACK_SHRINK);

    pack_start(*Gtk::make_managed<SectionLabel>(IconCodes::tune, std::string(l10n->productStatus())), Gtk::PACK_SHRINK);
    pack_start(*makeStatusBox(), Gtk::PACK_SHRINK);

    auto* imagesHeading = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    imagesHeading->pack_start(
        *Gtk::make_managed<SectionLabel>(IconCodes::addPhoto, std::string(l10n->productImagesTitle())), Gtk::PACK_SHRINK);
    imagesHeading->pack_start(*Gtk::make_managed<InfoIcon>(
                                  std::string(l10n->productImagesTitle()),
                                  std::string(l10n->sFotografiasDelProductoParaIdentificacionVisualAparecenEn())),
                              Gtk::PACK_SHRINK);
    pack_start(*imagesHeading, Gtk::PACK_SHRINK);
    auto* pictures = Gtk::make_managed<ImagePicker>(container_, form_->control<std::vector<PlatformImage>>(F::kImages));
    pictures->set_name("product-form-images");
    pack_start(*pictures, Gtk::PACK_SHRINK);

    // Receives the same shared form model, not a copy, so recipe changes reach this body through
    // the form's state stream and are part of the same save.
    pack_start(*Gtk::make_managed<UpsertProductIngredientsForm>(container_, form_), Gtk::PACK_SHRINK);

    // Not packed into this box: the dialog takes it through footerHolder() and places it as its
    // footer. It has to exist before the subscriptions below, because render fills it.
    footerHolder_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    states_ = form_->stream().listen([this](const ProductFormState& state) { render(state); });
    areas_ = container_.listen(
        getActiveAreasProvider, [this](const AsyncValue<std::vector<Area>>& areas) { renderAreas(areas); }, {}, true);
    categories_ = container_.listen(
        productCategoriesStreamProvider,
        [this](const AsyncValue<std::vector<ProductCategory>>& categories) { renderCategories(categories); }, {}, true);
    // Suggested prices are loaded only for a new product, so opening an existing one does not feed
    // them into its form.
    if (!form_->editing()) scope_.spawn(loadPricing());
    // Draws the starting state directly, so the price caption and the footer do not depend on a
    // first change arriving from the stream.
    render(form_->state());
  }

  // Returns a widget that stays empty until render has run, which the constructor guarantees.
  Gtk::Widget& footerHolder() { return *footerHolder_; }
  const std::shared_ptr<ProductFormNotifier>& form() const { return form_; }

 private:
  Gtk::Widget* makeStatusBox() {
    const auto l10n = currentL10n();
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    box->get_style_context()->add_class("product-form-status");
    box->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::checkCircle, 24), Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* titleRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    auto* title = Gtk::make_managed<Gtk::Label>(std::string(l10n->sProductoActivo()));
    title->get_style_context()->add_class("product-form-status-title");
    titleRow->pack_start(*title, Gtk::PACK_SHRINK);
    titleRow->pack_start(*Gtk::make_managed<InfoIcon>(std::string(l10n->sProductoActivo()),
                                                      std::string(l10n->sDeterminaSiElProductoEstaDisponibleParaLa())),
                         Gtk::PACK_SHRINK);
    texts->pack_start(*titleRow, Gtk::PACK_SHRINK);
    statusLine_ = caption("", "product-form-active-text");
    statusLine_->set_line_wrap(true);
    texts->pack_start(*statusLine_, Gtk::PACK_SHRINK);
    box->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    active_ = Gtk::make_managed<Gtk::Switch>();
    active_->set_name("product-form-active");
    setAccessibleName(*active_, std::string(l10n->sProductoActivo()));
    active_->set_valign(Gtk::ALIGN_CENTER);
    auto control = form_->control<bool>(ProductFormNotifier::kActive);
    // A control without a value counts as active, here and in showStatus. The switch is set before
    // the handler is connected, so showing the starting value does not write it back to the form.
    active_->set_active(control->value().value_or(true));
    active_->property_active().signal_changed().connect([this, control] {
      // The control is written first because showStatus reads the control and not the switch. In
      // the other order the text would lag one change behind.
      control->setValue(active_->get_active());
      showStatus();
    });
    box->pack_start(*active_, Gtk::PACK_SHRINK);
    showStatus();
    return box;
  }

  void showStatus() {
    const auto l10n = currentL10n();
    const bool on = form_->control<bool>(ProductFormNotifier::kActive)->value().value_or(true);
    statusLine_->set_text(std::string(on ? l10n->sElProductoEstaVisibleYDisponibleParaLa()
                                         : l10n->sElProductoEstaPausadoYNoApareceraEn()));
    auto style = statusLine_->get_style_context();
    // The opposite class is removed before the current one is added. Otherwise both would stay on
    // the label after the first toggle and compete for its colour.
    style->remove_class(on ? "product-form-status-off" : "product-form-status-on");
    style->add_class(on ? "product-form-status-on" : "product-form-status-off");
  }

  // Runs for each form state and compares it with what was last shown, so that widgets are
  // replaced only when something visible differs. The price heading and the footer are checked
  // separately, and the early return in the second half skips only the footer.
  void render(const ProductFormState& state) {
    const auto l10n = currentL10n();
    // shownHasIngredients_ starts without a value, which differs from both true and false, so the
    // first call always fills in the caption and the icon.
    if (shownHasIngredients_ != state.hasIngredients) {
      shownHasIngredients_ = state.hasIngredients;
      const std::string title(state.hasIngredients ? l10n->sCostoDeProduccion() : l10n->sPrecioDeCompra());
      priceBuyTitle_->set_text(title);
      // The caption is a separate label, so the entry's accessible name has to be changed along
      // with it.
      setAccessibleName(priceBuy_->entry(), title);
      clearChildren(*priceBuyInfo_);
      auto* info = Gtk::make_managed<InfoIcon>(title, std::string(state.hasIngredients
                                                                      ? l10n->sSeCalculaAutomaticamenteComoLaSumaDelCosto()
                                                                      : l10n->sElPrecioAlQueSeAdquiereElProducto()));
      info->set_valign(Gtk::ALIGN_START);
      // Pushes the icon down past the caption, towards the input beneath it.
      info->set_margin_top(18);
      priceBuyInfo_->pack_start(*info, Gtk::PACK_SHRINK);
      priceBuyInfo_->show_all();
    }
    // The child count covers the first call: saving is false on both sides, but the holder has 0
    // children, so the footer is built. A later state with saving still false finds 1 child and
    // returns, which keeps the buttons in place while the user types.
    if (shownSaving_ == state.saving && footerHolder_->get_children().size() == 1) return;
    shownSaving_ = state.saving;
    clearChildren(*footerHolder_);
    const bool editing = form_->editing();
    // After the press: the save rebuilds this footer.
    auto* footer = makeFormFooter(
        "product-form", editing, dialog_,
        [this] { Glib::signal_idle().connect_once(whileAlive(*this, [this] { scope_.spawn(save()); })); }, state.saving,
        std::string(editing ? l10n->sGuardarCambios() : l10n->sCrearProducto()));
    footerHolder_->pack_start(*footer, Gtk::PACK_EXPAND_WIDGET);
    footerHolder_->show_all();
  }

  Gtk::ComboBoxText* makeList(const std::string& name) {
    auto* list = Gtk::make_managed<Gtk::ComboBoxText>();
    list->set_name(name);
    list->set_hexpand(true);
    return list;
  }

  // Replaces whatever the holder showed before. A null content leaves just the caption, which is
  // how a failed load appears.
  void placeList(Gtk::Box& holder, const std::string& title, Gtk::Widget* content) {
    clearChildren(holder);
    // The caption is a separate label above the widget, so the widget needs the title as its own
    // accessible name.
    if (content != nullptr) setAccessibleName(*content, title);
    holder.pack_start(*caption(title), Gtk::PACK_SHRINK);
    if (content != nullptr) holder.pack_start(*content, Gtk::PACK_SHRINK);
    holder.show_all();
  }

  Gtk::Widget* loadingBar() {
    auto* bar = Gtk::make_managed<Gtk::ProgressBar>();
    // One pulse switches the bar to activity mode, so it does not suggest a known fraction of
    // progress.
    bar->pulse();
    return bar;
  }

  // The value "" stands for none in both lists.
  void bindList(Gtk::ComboBoxText& list, const char* controlName) {
    // Call this after the rows are appended, since an id can be selected only once its row exists.
    // The form holds the choice and the list only displays it, so a list rebuilt after new data
    // gets the earlier selection back: a control holding "a1" selects row "a1", and an empty
    // control selects the row with the id "".
    auto control = form_->control<std::string>(controlName);
    list.set_active_id(control->value().value_or(""));
    // Connected after the starting selection, so opening the form does not count as a user's
    // choice. Capturing the list by reference works because the handler belongs to that list's own
    // signal and goes away with it.
    list.signal_changed().connect([&list, control] {
      const std::string id = list.get_active_id();
      // The empty id is turned back into no value, so the form never stores "" as if it were a
      // real id.
      control->setValue(id.empty() ? std::nullopt : std::optional(id));
    });
  }

  // Handles the three states of the provider: a bar while loading, the caption alone on an error,
  // and otherwise a fresh list. Since the whole list is replaced on new data, the selection lives
  // in the form's control and not in the widget.
  void renderAreas(const AsyncValue<std::vector<Area>>& areas) {
    const auto l10n = currentL10n();
    const std::string title(l10n->sAreaDestinoDeComanda());
    if (areas.isLoading()) return placeList(*areaHolder_, title, loadingBar());
    if (areas.hasError()) return placeList(*areaHolder_, title, nullptr);
    auto* list = makeList("product-form-area");
    list->append("", std::string(l10n->sSinArea()));
    for (const Area& area : areas.value()) list->append(area.id, area.name);
    bindList(*list, ProductFormNotifier::kAreaId);
    placeList(*areaHolder_, title, list);
  }

  // Follows the same steps as renderAreas, with an extra cell that draws the category icon in
  // front of the name.
  void renderCategories(const AsyncValue<std::vector<ProductCategory>>& categories) {
    const auto l10n = currentL10n();
    const std::string title(l10n->sCategoria());
    if (categories.isLoading()) return placeList(*categoryHolder_, title, loadingBar());
    if (categories.hasError()) return placeList(*categoryHolder_, title, nullptr);
    auto* list = makeList("product-form-category");
    list->append("", std::string(l10n->sSinCategoria()));
    // Each category with its icon in its colour, drawn before its name.
    std::map<std::string, std::string> glyphs;
    for (const ProductCategory& category : categories.value()) {
      list->append(category.id, category.name);
      glyphs[category.id] = categoryGlyphMarkup(category);
    }
    auto* glyph = Gtk::make_managed<Gtk::CellRendererText>();
    list->pack_start(*glyph, false);
    // The list already has its own text cell, so the new one is packed behind it and has to be
    // moved to position 0 to come first.
    list->reorder(*glyph, 0);
    // The map moves into the callback because rows are drawn long after this method has returned.
    // The icons are therefore those of this set of categories, and new data brings a new list with
    // a new map.
    list->set_cell_data_func(*glyph, [glyph, glyphs = std::move(glyphs)](const Gtk::TreeModel::const_iterator& row) {
      Glib::ustring id;
      row->get_value(1, id);  // the id column of a ComboBoxText
      const auto found = glyphs.find(id);
      // One renderer draws all rows, so the markup must also be cleared for a row without an icon,
      // such as the one for no category. Otherwise it would repeat the icon of the row drawn
      // before.
      glyph->property_markup() = found == glyphs.end() ? Glib::ustring() : Glib::ustring(found->second);
    });
    bindList(*list, ProductFormNotifier::kCategoryId);
    placeList(*categoryHolder_, title, list);
  }

  Task<void> loadPricing() {
    // Created before the first suspension, so that it can tell afterwards whether the body still
    // exists.
    WidgetLiveness liveness(*this);
    std::optional<SuggestedPriceData> data;
    try {
      auto loading = loadSuggestedPriceData(container_, DateTime::now());
      data = co_await std::move(loading);
    } catch (const OperationCancelled&) {
      // Cancellation must get past the catch-all below, or a cancelled task would carry on as if
      // the load had merely failed.
      throw;
    } catch (...) {
      // Without a basis no price is suggested; nothing else changes.
    }
    // The data is empty after a failed load, and the body may have been closed during the wait, so
    // both are checked before the form is touched.
    if (data && liveness.mounted() != nullptr) form_->setPriceData(*data);
  }

  Task<void> scanCode() {
    WidgetLiveness liveness(*this);
    auto scanning = showBarcodeScannerDialog(*this);
    const std::optional<std::string> code = co_await std::move(scanning);
    // A dialog closed without a result and an empty scan both leave the code already in the field
    // as it was.
    if (liveness.mounted() == nullptr || !code || code->empty()) co_return;
    form_->control<std::string>(ProductFormNotifier::kCode)->setValue(*code);
  }

  // The lambda holds its own share of the form model, so the model outlives the body if the dialog
  // goes away while the save is still running.
  Task<void> save() {
    return saveModelThenClose(*this, [form = form_] { return form->save(); }, dialog_);
  }

  ProviderContainer& container_;
  DialogHandle<bool> dialog_;
  std::shared_ptr<ProductFormNotifier> form_;
  Gtk::Box* areaHolder_ = nullptr;
  Gtk::Box* categoryHolder_ = nullptr;
  Gtk::Label* priceBuyTitle_ = nullptr;
  TarvexNumberInput* priceBuy_ = nullptr;
  TarvexNumberInput* priceSell_ = nullptr;
  Gtk::Box* priceBuyInfo_ = nullptr;
  Gtk::Label* statusLine_ = nullptr;
  Gtk::Switch* active_ = nullptr;
  Gtk::Box* footerHolder_ = nullptr;
  // No value means nothing has been shown yet, which is different from a product without
  // ingredients.
  std::optional<bool> shownHasIngredients_;
  bool shownSaving_ = false;
  // Members are destroyed in reverse order, so the subscriptions end before the form model and the
  // dialog handle they work with are released.
  Subscription states_;
  Subscription areas_;
  Subscription categories_;
  // Declared last and so destroyed first, while the members its coroutines use still exist. Keep
  // new members above it.
  AsyncScope scope_;
};

}  // namespace

void showUpsertProductView(Gtk::Widget& context, ProviderContainer& container, UpsertProductViewArgs args) {
  const auto l10n = currentL10n();
  const bool editing = args.param.has_value();
  // Copied out before args is moved into the body below, after which its param can no longer be
  // relied on.
  const std::optional<std::string> productId = editing ? std::optional(args.param->id) : std::nullopt;
  const std::string title(editing ? l10n->sEditarProducto() : l10n->sAgregarProducto());
  const std::string subtitle(editing ? l10n->sModificaLosDatosDelProducto() : l10n->sCompletaLosDatosDelNuevoProducto());
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<UpsertProductBody>(container, std::move(args), handle);
    // The guard wraps the body and takes its place as the dialog's content, while the footer still
    // comes from the body itself. For a new product the id is empty.
    Gtk::Widget* content = guardPictureForm(container, EntityType::product, productId, body->form(), *body);
    return makeResponsiveDialog(title, subtitle, *content, &body->footerHolder(), DialogSize::large, true);
  });
}

// The product is read before any dialog appears, and a failed read leaves this coroutine as an
// exception for the caller to handle. The container is held by reference across the wait, so it
// must outlive the task.
Task<void> showUpsertProductViewFor(Gtk::Widget& context, ProviderContainer& container, std::string productId) {
  WidgetLiveness liveness(context);
  auto loading = loadUpsertProductParam(container, std::move(productId));
  UpsertProductParam param = co_await std::move(loading);
  // The context may have been destroyed during the read. In that case nothing is opened.
  if (Gtk::Widget* mounted = liveness.mounted()) showUpsertProductView(*mounted, container, {.param = std::move(param)});
}

}  // namespace tarvex
