// SPDX-License-Identifier: MIT
#include "features/common/kit/accessible_name.h"
#include "features/ingredients/upsert_ingredient_view.h"

#include <glibmm/main.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/label.h>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/utils/trim.h"
#include "data/enums/entity_type.h"
#include "data/enums/enum_support.h"
#include "features/common/currency/base_currency_field.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/enum_combo_box.h"
#include "features/common/images/picture_form_guard.h"
#include "features/common/popover/field_with_info.h"
#include "features/common/kit/step_failure.h"
#include "features/common/forms/form_dialog.h"
#include "features/common/forms/tarvex_number_input.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/common/images/entity_images.h"
#include "features/common/images/image_picker.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/containers.h"
#include "features/common/popover/info_icon.h"
#include "features/common/theme/component_css.h"
#include "presentation/formatting/unit_symbol.h"
#include "presentation/forms/form_validators.h"
#include "presentation/icons/icon_codes.h"
#include "repositories/currencies/currency_providers.h"
#include "repositories/ingredients/ingredient_repository.h"
#include "repositories/ingredients/ingredient_repository_provider.h"

namespace tarvex {
namespace {

// Shows the dialog that creates or edits an ingredient, and opens it for a scanned barcode. The
// inputs are bound to the controls of one shared form object, which holds the values and does the
// saving; its state changes come back through render(), which updates the unit-dependent labels,
// the unit error and the footer. A press on the save button leads from the footer to save(), which
// runs the form's save and is given the dialog handle. The scan path first looks the code up among
// the stored ingredients, then opens the same dialog filled from the match or with the code alone.
const ComponentCss ingredientFormCss("ingredient-form", R"(
.ingredient-form-caption { color: @on_surface_variant; font-size: 12px; }
.ingredient-form-unit-symbol { font-weight: 700; }
.ingredient-form-error { color: @error; font-size: 12px; }
)");

// These are the units offered, in this order; a value of UnitType left out here is not passed to
// the drop-down.
constexpr UnitType kUnits[] = {UnitType::g, UnitType::kg, UnitType::lb, UnitType::ml,
                               UnitType::l, UnitType::gal, UnitType::piece};

// An empty name leaves the widget's name unset, for captions that need no name of their own.
Gtk::Label* ingredientCaption(const std::string& text, const char* cssClass, const std::string& name = {}) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->get_style_context()->add_class(cssClass);
  if (!name.empty()) label->set_name(name);
  return label;
}

// Builds the texts for failed number checks as functions, so the wording is looked up when a
// message is needed and follows the language of that moment. The member pointer picks the text for
// the minimum: the price passes validationPositive along with the required message, the two stock
// fields pass validationNonNegative without it.
ValidationMessages ingredientMessages(bool withRequired, std::string_view (AppLocalizations::*minMessage)() const) {
  ValidationMessages messages;
  if (withRequired) messages[Validators::requiredKey] = [] { return std::string(currentL10n()->validationRequired()); };
  messages[Validators::minKey] = [minMessage] { return std::string((currentL10n().get()->*minMessage)()); };
  return messages;
}

class UpsertIngredientBody : public Gtk::Box {
 public:
  // Exactly one form object is made per dialog, and it is shared: the inputs use its controls, a
  // running save holds a copy of the pointer, and the caller gets it through form(). The container
  // is kept by reference and must outlive the body.
  UpsertIngredientBody(ProviderContainer& container, std::optional<UpsertIngredientParam> param,
                       std::optional<std::string> prefillCode, DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
        container_(container),
        dialog_(std::move(dialog)),
        form_(std::make_shared<IngredientFormNotifier>(container, std::move(param), std::move(prefillCode))) {
    set_name("ingredient-form");
    const auto l10n = currentL10n();
    using F = IngredientFormNotifier;
    pack_start(*Gtk::make_managed<SectionLabel>(IconCodes::info, std::string(l10n->productGeneralInfo())),
               Gtk::PACK_SHRINK);
    pack_start(*entryWithInfo(*Gtk::make_managed<TarvexTextInput>(
                                  form_->control<std::string>(F::kName),
                                  TarvexTextInputOptions{.name = "ingredient-form-name",
                                                         .label = std::string(l10n->sNombreDelIngrediente()),
                                                         .action = TextInputAction::next}),
                              std::string(l10n->sNombreDelIngrediente()),
                              std::string(l10n->sElNombreConElQueSeIdentificaEl())),
               Gtk::PACK_SHRINK);
    pack_start(
        *entryWithInfo(
            *Gtk::make_managed<TarvexTextInput>(form_->control<std::string>(F::kCode),
                                                TarvexTextInputOptions{.name = "ingredient-form-code",
                                                                       .label = std::string(l10n->productCodeLabel()),
                                                                       .action = TextInputAction::next}),
            std::string(l10n->productCodeLabel()), std::string(l10n->sCodigoUnicoDelIngredientePuedeSerUnCodigo())),
        Gtk::PACK_SHRINK);
    pack_start(
        *entryWithInfo(*Gtk::make_managed<TarvexTextInput>(
                           form_->control<std::string>(F::kDescription),
                           TarvexTextInputOptions{.name = "ingredient-form-description",
                                                  .label = std::string(l10n->productDescriptionLabel())}),
                       std::string(l10n->productDescriptionLabel()),
                       std::string(l10n->sInformacionAdicionalSobreElIngredientePresentacionProveedorHabitual())),
        Gtk::PACK_SHRINK);

    pack_start(*Gtk::make_managed<SectionLabel>(IconCodes::attachMoney, std::string(l10n->productPricesTitle())),
               Gtk::PACK_SHRINK);
    auto* priceBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    // Created empty because the wording depends on the unit; render() fills it in and gives the
    // entry the same text as its accessible name, as the input has no label of its own.
    priceTitle_ = ingredientCaption("", "ingredient-form-caption", "ingredient-form-price-title");
    priceBox->pack_start(*priceTitle_, Gtk::PACK_SHRINK);
    // The button and the input need each other: the button must exist first to be the input's
    // leading widget, and it can be bound only once the input has been made.
    auto* priceCurrency = Gtk::make_managed<CurrencyEquivalentsButton>(container_, "ingredient-form-price-currency");
    price_ = Gtk::make_managed<TarvexNumberInput>(
        form_->control<double>(F::kPrice),
        TarvexNumberInputOptions{.name = "ingredient-form-price", .prefix = "$", .leading = priceCurrency,
                                 .messages = ingredientMessages(true, &AppLocalizations::validationPositive)});
    // Reads the control when called, so the button works with the price as it stands then and not
    // with the one the dialog opened with.
    priceCurrency->bind(*price_, [this] { return form_->control<double>(F::kPrice)->value(); });
    priceBox->pack_start(*price_, Gtk::PACK_SHRINK);
    auto* unitBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    unitBox->pack_start(*ingredientCaption(std::string(l10n->sUnidad()), "ingredient-form-caption"), Gtk::PACK_SHRINK);
    // Starts at the form's unit, which may be unset. A pick goes to the form, not straight to the
    // labels, which are updated by render().
    units_ = enumComboBox<UnitType>("ingredient-form-unit", kUnits, form_->unit(),
                                    [this](UnitType unit) { form_->chooseUnit(unit); });
    unitBox->pack_start(*units_, Gtk::PACK_SHRINK);
    unitError_ = ingredientCaption(std::string(l10n->sSeleccionaUnaUnidad()), "ingredient-form-error",
                                   "ingredient-form-unit-error");
    // Keeps a show_all() on a parent from revealing the error; its visibility is set by render()
    // alone.
    unitError_->set_no_show_all(true);
    unitBox->pack_start(*unitError_, Gtk::PACK_SHRINK);
    auto* firstRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    firstRow->set_homogeneous(true);
    firstRow->pack_start(*entryWithInfo(*priceBox, std::string(l10n->sPrecioPorUnidad()),
                                        std::string(l10n->sElPrecioDeCompraPorUnidadDelIngrediente())),
                         Gtk::PACK_EXPAND_WIDGET);
    firstRow->pack_start(*entryWithInfo(*unitBox, std::string(l10n->sUnidad()),
                                        std::string(l10n->sLaUnidadDeMedidaDelIngredienteEjKilo())),
                         Gtk::PACK_EXPAND_WIDGET);
    pack_start(*firstRow, Gtk::PACK_SHRINK);

    // Both symbols start empty and are filled by render(), since the stock figures are counted in
    // the unit chosen above.
    stockSymbol_ = ingredientCaption("", "ingredient-form-unit-symbol", "ingredient-form-stock-unit");
    stockMinSymbol_ = ingredientCaption("", "ingredient-form-unit-symbol", "ingredient-form-stock-min-unit");
    auto* secondRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    secondRow->set_homogeneous(true);
    secondRow->pack_start(
        *entryWithInfo(*Gtk::make_managed<TarvexNumberInput>(
                           form_->control<double>(F::kStock),
                           TarvexNumberInputOptions{
                               .name = "ingredient-form-stock",
                               .label = std::string(l10n->productCurrentStock()),
                               .leading = stockSymbol_,
                               .messages = ingredientMessages(false, &AppLocalizations::validationNonNegative)}),
                       std::string(l10n->sStockActual2()),
                       std::string(l10n->sLaCantidadDeUnidadesDisponiblesEnInventarioEn())),
        Gtk::PACK_EXPAND_WIDGET);
    secondRow->pack_start(
        *entryWithInfo(*Gtk::make_managed<TarvexNumberInput>(
                           form_->control<double>(F::kStockMin),
                           TarvexNumberInputOptions{
                               .name = "ingredient-form-stock-min",
                               .label = std::string(l10n->productMinStock()),
                               .leading = stockMinSymbol_,
                               .messages = ingredientMessages(false, &AppLocalizations::validationNonNegative)}),
                       std::string(l10n->productMinStock()),
                       std::string(l10n->sLaCantidadMinimaDeUnidadesQueDebeHaber())),
        Gtk::PACK_EXPAND_WIDGET);
    pack_start(*secondRow, Gtk::PACK_SHRINK);

    auto* imagesHeading = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    imagesHeading->pack_start(
        *Gtk::make_managed<SectionLabel>(IconCodes::addPhoto, std::string(l10n->sImagenesDelIngrediente())),
        Gtk::PACK_SHRINK);
    imagesHeading->pack_start(*Gtk::make_managed<InfoIcon>(
                                  std::string(l10n->sImagenesDelIngrediente()),
                                  std::string(l10n->sFotografiasDelIngredienteParaIdentificacionVisualAparecenEn())),
                              Gtk::PACK_SHRINK);
    pack_start(*imagesHeading, Gtk::PACK_SHRINK);
    auto* pictures = Gtk::make_managed<ImagePicker>(container_, form_->control<std::vector<PlatformImage>>(F::kImages));
    pictures->set_name("ingredient-form-images");
    pack_start(*pictures, Gtk::PACK_SHRINK);

    // Not packed into this box: showUpsertIngredientView() hands it to the dialog as a separate
    // footer. The body keeps the pointer and replaces the contents, so the holder itself must stay
    // the same widget.
    footerHolder_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    // render() reads the touched and valid flags of the unit control, so it listens to that
    // control as well as to the form's state below.
    unitTouched_ = form_->control<std::string>(F::kUnit)->changes().listen(
        [this](const FormControlChange&) { render(form_->state()); });
    states_ = form_->stream().listen([this](const IngredientFormState& state) { render(state); });
    // Fills the labels, the symbols and the footer for the first time, without waiting for a
    // change to be reported.
    render(form_->state());
  }

  Gtk::Widget& footerHolder() { return *footerHolder_; }
  const std::shared_ptr<IngredientFormNotifier>& form() const { return form_; }

 private:
  // Brings the body in line with the form's state. The labels and the unit error are refreshed on
  // each call, while the footer is rebuilt only when the saving flag has changed, so that ordinary
  // edits do not replace its buttons.
  void render(const IngredientFormState& state) {
    const auto l10n = currentL10n();
    priceTitle_->set_text(ingredientPriceLabel(state.unit));
    setAccessibleName(price_->entry(), ingredientPriceLabel(state.unit));
    // Without a unit both stock fields show an empty symbol.
    const std::string symbol = state.unit ? unitSymbol(*state.unit) : std::string();
    stockSymbol_->set_text(symbol);
    stockMinSymbol_->set_text(symbol);
    const auto unitControl = form_->control<std::string>(IngredientFormNotifier::kUnit);
    // An untouched control shows no error, so a new form does not open with a complaint about a
    // unit nobody has had the chance to pick.
    unitError_->set_visible(unitControl->touched() && !unitControl->valid());
    // The child count covers the first call: shownSaving_ and state.saving may both be false then,
    // but the holder is still empty and the footer must be built. A later call with saving still
    // false returns here, and one with saving true goes on to rebuild.
    if (footerHolder_->get_children().size() == 1 && shownSaving_ == state.saving) return;
    shownSaving_ = state.saving;
    clearChildren(*footerHolder_);
    const bool editing = form_->editing();
    // After the press: the save rebuilds this footer.
    auto* footer = makeFormFooter(
        "ingredient-form", editing, dialog_,
        [this] { Glib::signal_idle().connect_once(whileAlive(*this, [this] { scope_.spawn(save()); })); }, state.saving,
        std::string(editing ? l10n->sGuardarCambios() : l10n->sCrearIngrediente()));
    footerHolder_->pack_start(*footer, Gtk::PACK_EXPAND_WIDGET);
    footerHolder_->show_all();
  }

  // The lambda holds its own shared pointer to the form, so the form stays alive for the whole
  // save even if this body is destroyed meanwhile.
  Task<void> save() {
    return saveModelThenClose(*this, [form = form_] { return form->save(); }, dialog_);
  }

  ProviderContainer& container_;
  DialogHandle<bool> dialog_;
  std::shared_ptr<IngredientFormNotifier> form_;
  Gtk::Label* priceTitle_ = nullptr;
  Gtk::ComboBoxText* units_ = nullptr;
  Gtk::Label* unitError_ = nullptr;
  Gtk::Label* stockSymbol_ = nullptr;
  Gtk::Label* stockMinSymbol_ = nullptr;
  Gtk::Box* footerHolder_ = nullptr;
  // The saving flag that the present footer was built with; it means nothing until the holder has
  // a child.
  bool shownSaving_ = false;
  // The subscriptions are declared after form_, so they are destroyed before the body lets go of
  // the form they listen to.
  Subscription unitTouched_;
  Subscription states_;
  TarvexNumberInput* price_ = nullptr;
  // Declared last and so destroyed first, while the form, the dialog handle and the widget
  // pointers are still there for a save in progress.
  AsyncScope scope_;
};

}  // namespace

// A param means editing and its absence means creating, which decides the title and the subtitle.
// The prefill code is handed to the form in either case.
void showUpsertIngredientView(Gtk::Widget& context, ProviderContainer& container,
                              std::optional<UpsertIngredientParam> param, std::optional<std::string> prefillCode) {
  const auto l10n = currentL10n();
  const bool editing = param.has_value();
  // Copied out here because the lambda below moves param away. It stays empty for a new
  // ingredient, which has no id yet.
  const std::optional<std::string> id = editing ? std::optional(param->id) : std::nullopt;
  const std::string title(editing ? l10n->sEditarIngrediente() : l10n->sAgregarIngrediente());
  const std::string subtitle(editing ? l10n->sModificaLosDatosDelIngrediente()
                                     : l10n->sCompletaLosDatosDelNuevoIngrediente());
  // The builder captures the locals by reference and moves param and prefillCode out, so it must
  // run before this function returns and no more than once: a second run would find both already
  // moved from. The dialog's result is not used.
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<UpsertIngredientBody>(container, std::move(param), std::move(prefillCode), handle);
    Gtk::Widget* content = guardPictureForm(container, EntityType::ingredient, id, body->form(), *body);
    return makeResponsiveDialog(title, subtitle, *content, &body->footerHolder(), DialogSize::large, true);
  });
}

// Opens the editor for the ingredient with the scanned code, or a new form carrying that code. The
// code is taken by value because it is used after a wait, and the container reference must stay
// valid for as long.
Task<void> openIngredientForScannedCode(Gtk::Widget& context, ProviderContainer& container, std::string code) {
  WidgetLiveness liveness(context);
  // White space around the scanned text is removed before comparing, so " 750123 " matches a
  // stored "750123". The stored code is compared as it is, letter case included.
  const std::string wanted = trimWhiteSpace(code);
  auto reading = container.read(ingredientRepositoryProvider)->getAll();
  std::optional<UpsertIngredientParam> found;
  for (const Ingredient& ingredient : co_await std::move(reading)) {
    // Ingredients without a code are passed over, and with duplicate codes the first in the list
    // wins.
    if (ingredient.code && *ingredient.code == wanted) {
      // Built inside the loop because the list is a temporary that ends with it; a pointer to the
      // ingredient would dangle afterwards.
      found = UpsertIngredientParam::fromIngredient(ingredient);
      break;
    }
  }
  // The widget may have gone during the wait, so the dialog is opened on the pointer returned here
  // and not on context. If it has gone, the scan is dropped without a dialog.
  Gtk::Widget* mounted = liveness.mounted();
  if (mounted == nullptr) co_return;
  if (found) {
    showUpsertIngredientView(*mounted, container, std::move(found));
  } else {
    showUpsertIngredientView(*mounted, container, std::nullopt, wanted);
  }
}

}  // namespace tarvex
