// SPDX-License-Identifier: MIT
#include "features/areas/areas_view.h"

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/switch.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/clipboard/copyable_id.h"
#include "features/common/color/tarvex_color_picker.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/dialogs/deletion_confirmation.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/common/forms/form_dialog.h"
#include "features/common/forms/active_switch_row.h"
#include "features/common/icons/look_pickers.h"
#include "features/common/icons/tarvex_icon_picker.h"
#include "features/common/kit/step_failure.h"
#include "features/common/layout/card_list_parts.h"
#include "features/common/popover/field_with_info.h"
#include "features/common/snackbar/show_snackbar.h"
#include "presentation/areas/area_form_rules.h"
#include "presentation/forms/dirty_tracker.h"
#include "presentation/forms/form_group.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/theme/argb_colour.h"

namespace tarvex {
namespace {

// The area's colour, or none for the theme's primary colour.
std::optional<Argb> areaColour(const Area& area) {
  // An absent colour stays absent instead of becoming a number, so the drawing code can tell "not
  // set" from a real colour value.
  return area.colorValue ? std::optional(static_cast<Argb>(*area.colorValue)) : std::nullopt;
}

// Unlike the colour, a missing icon is replaced at once, so callers receive a code in either case.
int areaIcon(const Area& area) { return static_cast<int>(area.iconCode.value_or(kDefaultAreaIconCode)); }

// The cards pass a name containing the area's id and no icon; the details dialog passes an empty
// name and asks for the icon.
Gtk::Widget* areaActiveBadge(bool active, const std::string& name = {}, bool withIcon = false) {
  const auto l10n = currentL10n();
  return activeStatusChip(active, std::string(l10n->sActiva()), std::string(l10n->sInactiva()), name, withIcon);
}

// The form for creating or editing an area. Name and description live in form controls, while
// icon, colour and the active switch write straight into draft_; save() joins the two halves.
// Changes outside the controls have to call tracker_->mark() themselves, because the tracker is
// built over a form that holds only the two texts.
class AreaForm : public Gtk::Box, public FormDialogParts {
 public:
  // The draft is built from existing_, not from the parameter, which has been moved from by then.
  // This relies on existing_ being declared before draft_, as members are initialised in
  // declaration order.
  AreaForm(ProviderContainer& container, std::optional<Area> existing, DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
        container_(container),
        existing_(std::move(existing)),
        dialog_(std::move(dialog)),
        draft_(areaDraftOf(existing_)) {
    set_name("area-form");
    const auto l10n = currentL10n();
    name_ = std::make_shared<FormControl<std::string>>(draft_.name);
    description_ = std::make_shared<FormControl<std::string>>(draft_.description);
    form_ = std::make_shared<FormGroup>();
    form_->add("name", name_);
    form_->add("description", description_);
    tracker_ = DirtyTracker::forForm(form_);

    // Only a new area takes the focus into the name field; when editing, the field is not focused
    // automatically.
    auto* name = Gtk::make_managed<TarvexTextInput>(
        name_, TarvexTextInputOptions{.name = "area-form-name", .label = std::string(l10n->sNombre()),
                                      .autofocus = !existing_});
    name->entry()->set_placeholder_text(std::string(l10n->sEjCocinaBarraParrilla()));
    pack_start(*fieldWithInfo(*name, "Nombre", l10n->sNombreIdentificadorDelAreaApareceEnLasComandas()), Gtk::PACK_SHRINK);
    auto* description = Gtk::make_managed<TarvexTextInput>(
        description_, TarvexTextInputOptions{.name = "area-form-description",
                                             .label = std::string(l10n->productDescriptionLabel()),
                                             .lines = 2});
    pack_start(*fieldWithInfo(*description, l10n->productDescriptionLabel(),
                              l10n->sInformacionAdicionalSobreElAreaEsOpcionalY()),
               Gtk::PACK_SHRINK);
    // The pickers start from the draft's values, and each choice is stored in the draft before the
    // form is marked as changed. An additional picker must do both, or its change is saved without
    // counting as an edit.
    const LookPickers look = makeLookPickers(
        static_cast<int>(draft_.iconCode), static_cast<Argb>(draft_.colorValue),
        [this](int code) {
          draft_.iconCode = code;
          tracker_->mark();
        },
        [this](Argb colour) {
          draft_.colorValue = std::int64_t{colour};
          tracker_->mark();
        });
    pack_start(*fieldWithInfo(*look.icons, "Icono", l10n->sIconoVisualQueRepresentaElAreaSeMuestra()), Gtk::PACK_SHRINK);
    pack_start(*fieldWithInfo(*look.colours, "Color", l10n->sColorDistintivoDelAreaAyudaADiferenciarVisualmente()),
               Gtk::PACK_SHRINK);
    pack_start(*fieldWithInfo(*activeBox(), l10n->sAreaActiva(), l10n->sLasAreasActivasRecibenComandasNormalmenteLasAreas()),
               Gtk::PACK_SHRINK);
    // The save runs in the form's own scope_, not as a free task, because it uses the form's
    // members throughout.
    footer_ = makeFormFooter("area-form", existing_.has_value(), dialog_, [this] { scope_.spawn(save()); });
  }

 private:
  Gtk::Widget* activeBox() {
    const auto l10n = currentL10n();
    return Gtk::make_managed<ActiveSwitchRow>(ActiveSwitchRow::Options{
        .name = "area-form-active",
        .title = std::string(l10n->sAreaActiva()),
        .activeText = std::string(l10n->sElAreaEstaVisibleYRecibeComandas()),
        .pausedText = std::string(l10n->sElAreaEstaPausadaYNoRecibeComandas()),
        .active = draft_.active,
        .onChanged =
            [this](bool active) {
              draft_.active = active;
              tracker_->mark();
            }});
  }

  Task<void> save() {
    // Starts false and is otherwise touched only through saveThenClose, which receives it below.
    // While it is true, another press of the save button does nothing.
    if (saving_) co_return;
    // Works on a copy, so edits made while the save is running do not alter what is being written.
    // The texts must be filled in here, since draft_ still holds the ones the form opened with.
    AreaDraft draft = draft_;
    draft.name = name_->value().value_or("");
    draft.description = description_->value().value_or("");
    // A draft that yields no fields is reported as a missing name, and the form stays open with
    // nothing written.
    if (!areaFieldsOf(draft)) {
      showTarvexSnackbar(*this, std::string(currentL10n()->sElNombreEsObligatorio()), SnackbarVariant::error);
      co_return;
    }
    // Refused too: the dialog stays open with its values.
    auto saving = saveThenClose(
        *this, [this, draft]() mutable { return saveArea(container_, existing_, std::move(draft)); }, tracker_, dialog_,
        saving_);
    co_await std::move(saving);
  }

  ProviderContainer& container_;
  // Empty for a new area. It also decides the autofocus and the footer's variant, and goes to
  // saveArea together with the draft.
  std::optional<Area> existing_;
  DialogHandle<bool> dialog_;
  // Current for icon, colour and the active flag; its name and description are only the starting
  // texts of the controls.
  AreaDraft draft_;
  std::shared_ptr<FormControl<std::string>> name_;
  std::shared_ptr<FormControl<std::string>> description_;
  std::shared_ptr<FormGroup> form_;
  bool saving_ = false;
  // Declared last and therefore destroyed first, while the members that save() uses still exist.
  // New members belong above it.
  AsyncScope scope_;
};

}  // namespace

// The create callback captures this before the view is fully built, and it reaches container_
// through showAreaDialog. It must therefore not be called during the base class's construction.
AreasView::AreasView(ProviderContainer& container)
    : CardListPage(Options{.name = "areas",
                           .errorTitle = std::string(currentL10n()->sErrorAlCargarAreas()),
                           .empty = {.icon = IconCodes::place,
                                     .title = std::string(currentL10n()->sNoHayAreasRegistradas()),
                                     .message = std::string(currentL10n()->sCreaTuPrimeraAreaParaEmpezarAEnviar())},
                           .createIcon = IconCodes::add,
                           .createLabel = std::string(currentL10n()->sNuevaArea()),
                           .createName = "areas_create",
                           .onCreate = [this] { showAreaDialog(std::nullopt); }}),
      container_(container) {
  // The view keeps no list of areas of its own: each value from the provider goes to render
  // together with one function for a card and one for the summary. Both capture this, so the
  // subscription is a member and does not outlive the view.
  areasWatch_ = container_.listen(
      watchAreasProvider,
      [this](const AsyncValue<std::vector<Area>>& areas) {
        render(areas, [this](const Area& area) { return makeCard(area); },
               [this](const std::vector<Area>& listed) { renderSummary(listed); });
      },
      {}, true);
}

// Runs before the members and base classes are torn down, so liveness handles for this view are
// ended while it is still a whole object.
AreasView::~AreasView() { WidgetLiveness(*this).end(); }

void AreasView::renderSummary(const std::vector<Area>& areas) {
  const auto l10n = currentL10n();
  const AreaCounts counts = areaCounts(areas);
  // The summary is emptied first because this runs again for later lists; otherwise the new rows
  // would be added below the old ones.
  Gtk::Box& summary = clearedSummary();
  addSummaryRow(summary, IconCodes::place, std::string(l10n->sAreas()), std::to_string(counts.all), "areas-summary-count");
  addSummaryRow(summary, IconCodes::checkCircle, std::string(l10n->sActivos()), std::to_string(counts.active),
                "areas-summary-active");
  addSummaryRow(summary, IconCodes::pause, std::string(l10n->sPausados()), std::to_string(counts.paused),
                "areas-summary-paused");
  showSummary();
}

// The callbacks hold their own copy of the area, because the reference points into a list that
// need not exist when a button is pressed. A card thus acts on the state it was drawn with: its
// toggle starts from the active flag it shows.
Gtk::Widget* AreasView::makeCard(const Area& area) {
  const auto l10n = currentL10n();
  // Filled in by clickableCard and usable only after that call.
  Gtk::Box* line = nullptr;
  auto* card = clickableCard("area-" + area.id, [this, area] { showDetails(area); }, line);
  line->pack_start(*colourIconCircle(areaIcon(area), areaColour(area), 40), Gtk::PACK_SHRINK);
  Gtk::Box* texts = cardTexts(area.name, {areaActiveBadge(area.active, "area-status-" + area.id)});
  // A missing description and an empty one are treated alike: the card gets no line for it.
  if (area.description && !area.description->empty())
    addCardLine(*texts, *area.description, kListMutedClass, "area-description-" + area.id);
  line->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  line->pack_start(*editToggleDeleteMenu(
                       "area", area.id, area.name, area.active, [this, area] { showAreaDialog(area); },
                       [this, area] { scope_.spawn(toggleActive(area)); }, [this, area] { confirmDelete(area); }),
                   Gtk::PACK_SHRINK);
  return card;
}

// The area is taken by value so that it is copied into the coroutine's frame. A reference could
// dangle after the first suspension, for instance when the card that started it is replaced.
Task<void> AreasView::toggleActive(Area area) {
  // Created before the wait, while the view certainly exists. The catch block then uses only this
  // handle and not the view itself.
  WidgetLiveness liveness(*this);
  try {
    auto writing = updateArea(container_, area.id, toggledAreaFields(area));
    co_await std::move(writing);
  } catch (...) {
    showStepFailure(liveness);
  }
}

// An empty area means create, a filled one means edit, and the titles follow that choice. The
// container and area given here are the form's first two constructor arguments; its dialog handle
// comes from showFormDialog.
void AreasView::showAreaDialog(std::optional<Area> area) {
  const auto l10n = currentL10n();
  const bool editing = area.has_value();
  showFormDialog<AreaForm>(
      *this, std::string(editing ? l10n->sEditarArea() : l10n->sNuevaArea2()),
      std::string(editing ? l10n->sModificaLosDatosDelArea() : l10n->sDefineUnNuevoDestinoParaComandas()), container_,
      area);
}

void AreasView::showDetails(const Area& area) {
  const auto l10n = currentL10n();
  // The body builder captures by reference, so it may only run before this method returns. The
  // edit callback runs later, at a press, and therefore copies the area.
  showDetailsDialog(
      *this, "area-details", area.name, std::string(l10n->sDetalleDelArea()),
      [&](Gtk::Box& body) {
        body.pack_start(*colourBand(areaIcon(area), areaColour(area), area.name), Gtk::PACK_SHRINK);
        DetailRows rows(body);
        rows.add(IconCodes::labelTag, "ID", *Gtk::make_managed<CopyableId>(area.id));
        rows.add(IconCodes::info, std::string(l10n->sNombre2()), *DetailRows::value(area.name, "area-details-name"));
        rows.add(IconCodes::checkCircle, std::string(l10n->productStatus()), *areaActiveBadge(area.active, {}, true));
        // The substitute text appears only when no description is stored at all.
        rows.add(IconCodes::description, std::string(l10n->productDescriptionLabel()),
                 *DetailRows::value(area.description ? *area.description : std::string(l10n->sSinDescripcion()),
                                    "area-details-description"));
      },
      [this, area] { showAreaDialog(area); });
}

void AreasView::confirmDelete(const Area& area) {
  // The deletion captures the container and the id instead of this, so the callback itself needs
  // nothing from the view or from the area it was given. The container has to outlive it.
  ProviderContainer* owner = &container_;
  const std::string id = area.id;
  confirmDeletion(*this, scope_, std::string(currentL10n()->sEliminarArea()),
                  currentL10n()->sEliminarArg0LosProductosAsignadosAEstaArea(area.name),
                  [owner, id] { return deleteAreaEverywhere(*owner, id); });
}

}  // namespace tarvex
