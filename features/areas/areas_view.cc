// SPDX-License-Identifier: MIT
#include "features/areas/areas_view.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/overlay.h>
#include <gtkmm/popover.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/switch.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/clipboard/copyable_id.h"
#include "features/common/color/tarvex_color_picker.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/dialogs/deletion_confirmation.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/common/forms/unsaved_changes_guard.h"
#include "features/common/forms/active_switch_row.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/icons/tarvex_icon.h"
#include "features/common/icons/tarvex_icon_picker.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/buttons.h"
#include "features/common/layout/chips.h"
#include "features/common/layout/placeholders.h"
#include "features/common/popover/field_with_info.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/own_colour_css.h"
#include "presentation/areas/area_form_rules.h"
#include "presentation/forms/dirty_tracker.h"
#include "presentation/forms/form_group.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/theme/argb_colour.h"

namespace tarvex {
namespace {

const ComponentCss areasCss("areas", R"(
.area-card { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 12px; padding: 10px 12px; }
.area-title { color: @text_primary; font-weight: 600; }
.area-muted { color: @text_secondary; }
.area-circle-primary { color: @primary; background-color: alpha(@primary, 0.15); }
.area-band-primary { background-color: alpha(@primary, 0.06); border-radius: 12px; padding: 12px; }
.areas-summary { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 12px; padding: 16px; }
.areas-summary-title { color: @text_primary; font-weight: 700; }
.area-detail-icon { background-color: @surface_container_high; border-radius: 6px; padding: 4px; }
)");

constexpr int kAreasWideFrom = 1024;

Gtk::Label* areaLabel(const std::string& text, const char* cssClass, const std::string& name = {}) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  if (cssClass != nullptr) label->get_style_context()->add_class(cssClass);
  if (!name.empty()) label->set_name(name);
  return label;
}

// The area's icon in its colour, on that colour at 15 per cent (the theme's
// primary colour for an area without one).
Gtk::Widget* areaCircle(const Area& area, int size) {
  const std::optional<Argb> colour =
      area.colorValue ? std::optional(static_cast<Argb>(*area.colorValue)) : std::nullopt;
  auto* circle = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  auto* icon = Gtk::make_managed<TarvexIcon>(static_cast<int>(area.iconCode.value_or(kDefaultAreaIconCode)), 20, colour);
  icon->set_halign(Gtk::ALIGN_CENTER);
  icon->set_valign(Gtk::ALIGN_CENTER);
  icon->set_vexpand(true);
  circle->pack_start(*icon, Gtk::PACK_EXPAND_WIDGET);
  const std::string shape = "border-radius: " + std::to_string(size / 2) + "px; min-width: " + std::to_string(size) +
                            "px; min-height: " + std::to_string(size) + "px;";
  if (colour) {
    const Argb faint = (*colour & 0x00FFFFFFu) | (static_cast<Argb>(0.15 * 255) << 24);
    setOwnColourCss(*circle, "* { background-color: " + cssColour(faint) + "; " + shape + " }");
  } else {
    circle->get_style_context()->add_class("area-circle-primary");
    setOwnColourCss(*circle, "* { " + shape + " }");
  }
  circle->set_valign(Gtk::ALIGN_CENTER);
  circle->set_vexpand(false);
  return circle;
}

Gtk::Widget* areaActiveBadge(bool active, const std::string& name = {}, bool withIcon = false) {
  const auto l10n = currentL10n();
  TarvexChip::Options options{.label = std::string(active ? l10n->sActiva() : l10n->sInactiva()),
                              .foreground = active ? "on_primary_container" : "on_surface_variant",
                              .background = active ? "primary_container" : "surface_container_high"};
  if (withIcon) options.icon = active ? IconCodes::checkCircle : IconCodes::pause;
  auto* chip = Gtk::make_managed<TarvexChip>(std::move(options));
  if (!name.empty()) chip->set_name(name);
  return chip;
}

class AreaForm : public Gtk::Box {
 public:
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
    icons_ = Gtk::make_managed<TarvexIconPicker>(
        static_cast<int>(draft_.iconCode),
        [this](int code) {
          draft_.iconCode = code;
          tracker_->mark();
        },
        static_cast<Argb>(draft_.colorValue), 200);
    pack_start(*fieldWithInfo(*icons_, "Icono", l10n->sIconoVisualQueRepresentaElAreaSeMuestra()), Gtk::PACK_SHRINK);
    auto* colours = Gtk::make_managed<TarvexColorPicker>(static_cast<Argb>(draft_.colorValue), [this](Argb colour) {
      draft_.colorValue = std::int64_t{colour};
      icons_->setColorValue(colour);
      tracker_->mark();
    });
    pack_start(*fieldWithInfo(*colours, "Color", l10n->sColorDistintivoDelAreaAyudaADiferenciarVisualmente()),
               Gtk::PACK_SHRINK);
    pack_start(*fieldWithInfo(*activeBox(), l10n->sAreaActiva(), l10n->sLasAreasActivasRecibenComandasNormalmenteLasAreas()),
               Gtk::PACK_SHRINK);
    footer_ = makeDialogFooter(
        {cancelDialogAction([dialog = dialog_] { dialog.close(); }, "area-form-cancel"),
         TarvexDialogAction{.label = std::string(existing_ ? l10n->commonSave() : l10n->commonCreate()),
                            .onPressed = [this] { scope_.spawn(save()); },
                            .kind = TarvexDialogActionKind::primary,
                            .icon = existing_ ? IconCodes::save : IconCodes::add,
                            .name = "area-form-save"}});
  }

  Gtk::Widget* footer() { return footer_; }
  std::shared_ptr<DirtyTracker> tracker() const { return tracker_; }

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
    if (saving_) co_return;
    AreaDraft draft = draft_;
    draft.name = name_->value().value_or("");
    draft.description = description_->value().value_or("");
    if (!areaFieldsOf(draft)) {
      showTarvexSnackbar(*this, std::string(currentL10n()->sElNombreEsObligatorio()), SnackbarVariant::error);
      co_return;
    }
    saving_ = true;
    WidgetLiveness liveness(*this);
    try {
      auto writing = saveArea(container_, existing_, std::move(draft));
      co_await std::move(writing);
      if (liveness.mounted() != nullptr) {
        tracker_->reset();
        dialog_.close(true);
      }
    } catch (const OperationCancelled&) {
      throw;
    } catch (...) {
      // A refused command too: the dialog stays open with its values.
      if (Gtk::Widget* mounted = liveness.mounted()) showCaughtErrorSnackbar(*mounted, std::current_exception());
    }
    if (liveness.mounted() != nullptr) saving_ = false;
  }

  ProviderContainer& container_;
  std::optional<Area> existing_;
  DialogHandle<bool> dialog_;
  AreaDraft draft_;
  std::shared_ptr<FormControl<std::string>> name_;
  std::shared_ptr<FormControl<std::string>> description_;
  std::shared_ptr<FormGroup> form_;
  std::shared_ptr<DirtyTracker> tracker_;
  TarvexIconPicker* icons_ = nullptr;
  Gtk::Widget* footer_ = nullptr;
  bool saving_ = false;
  AsyncScope scope_;
};

}  // namespace

AreasView::AreasView(ProviderContainer& container) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container) {
  set_name("areas");
  const auto l10n = currentL10n();
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  page->set_margin_start(16);
  page->set_margin_end(16);
  page->set_margin_top(16);
  page->set_margin_bottom(96);
  content_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  content_->set_valign(Gtk::ALIGN_START);
  list_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  list_->set_name("areas-list");
  list_->set_hexpand(true);
  list_->set_valign(Gtk::ALIGN_START);
  summary_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  summary_->set_name("areas-summary");
  summary_->get_style_context()->add_class("areas-summary");
  summary_->set_valign(Gtk::ALIGN_START);
  content_->pack_start(*summary_, Gtk::PACK_SHRINK);
  content_->pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  page->pack_start(*content_, Gtk::PACK_SHRINK);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(*page);
  auto* empty = Gtk::make_managed<EmptyState>(
      EmptyState::Options{.icon = IconCodes::place,
                          .title = std::string(l10n->sNoHayAreasRegistradas()),
                          .message = std::string(l10n->sCreaTuPrimeraAreaParaEmpezarAEnviar())});
  faces_ = Gtk::make_managed<AsyncContent>(
      *scroller,
      AsyncContent::Options{.name = "areas", .errorTitle = std::string(l10n->sErrorAlCargarAreas()), .empty = empty});
  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  overlay->add(*faces_);
  auto* create = Gtk::make_managed<ResponsiveFloatingButton>(IconCodes::add, std::string(l10n->sNuevaArea()),
                                                             [this] { showAreaDialog(std::nullopt); });
  create->set_name("areas_create");
  create->set_halign(Gtk::ALIGN_END);
  create->set_valign(Gtk::ALIGN_END);
  create->set_margin_end(16);
  create->set_margin_bottom(16);
  overlay->add_overlay(*create);
  pack_start(*overlay, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  faces_->showLoading();
  areasWatch_ = container_.listen(
      watchAreasProvider,
      [this](const AsyncValue<std::vector<Area>>& areas) {
        areas_ = areas;
        render();
      },
      {}, true);
}

AreasView::~AreasView() { WidgetLiveness(*this).end(); }

void AreasView::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const bool wide = allocation.get_width() >= kAreasWideFrom;
  if (wide_ == wide) return;
  wide_ = wide;
  Glib::signal_idle().connect_once(whileAlive(*this, [this, wide] {
    content_->set_orientation(wide ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL);
    content_->reorder_child(*summary_, wide ? 1 : 0);
    summary_->set_size_request(wide ? 300 : -1, -1);
  }));
}

void AreasView::render() {
  if (areas_.isLoading() && !areas_.hasValue()) return faces_->showLoading();
  if (areas_.hasError()) return faces_->showError(areas_.error());
  const std::vector<Area>& areas = areas_.value();
  if (areas.empty()) return faces_->showEmpty();
  clearChildren(*list_);
  for (const Area& area : areas) list_->pack_start(*makeCard(area), Gtk::PACK_SHRINK);
  list_->show_all();
  renderSummary(areas);
  faces_->showContent();
}

void AreasView::renderSummary(const std::vector<Area>& areas) {
  const auto l10n = currentL10n();
  const AreaCounts counts = areaCounts(areas);
  clearChildren(*summary_);
  summary_->pack_start(*areaLabel(std::string(l10n->sResumen()), "areas-summary-title"), Gtk::PACK_SHRINK);
  auto row = [this](int icon, std::string_view label, int value, const std::string& name) {
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* glyph = Gtk::make_managed<IconGlyph>(icon, 18);
    glyph->get_style_context()->add_class("area-muted");
    line->pack_start(*glyph, Gtk::PACK_SHRINK);
    auto* title = areaLabel(std::string(label), "area-muted");
    title->set_ellipsize(Pango::ELLIPSIZE_END);
    line->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
    auto* text = areaLabel(std::to_string(value), "area-title", name);
    text->set_xalign(1);
    line->pack_start(*text, Gtk::PACK_SHRINK);
    summary_->pack_start(*line, Gtk::PACK_SHRINK);
  };
  row(IconCodes::place, l10n->sAreas(), counts.all, "areas-summary-count");
  row(IconCodes::checkCircle, l10n->sActivos(), counts.active, "areas-summary-active");
  row(IconCodes::pause, l10n->sPausados(), counts.paused, "areas-summary-paused");
  summary_->show_all();
}

Gtk::Widget* AreasView::makeCard(const Area& area) {
  const auto l10n = currentL10n();
  auto* card = Gtk::make_managed<Gtk::EventBox>();
  card->set_name("area-" + area.id);
  card->get_style_context()->add_class("area-card");
  card->signal_button_release_event().connect([this, area](GdkEventButton* event) {
    if (event->button != 1) return false;
    showDetails(area);
    return true;
  });
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  card->add(*line);
  line->pack_start(*areaCircle(area, 40), Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* titleLine = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* title = areaLabel(area.name, "area-title");
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  titleLine->pack_start(*title, Gtk::PACK_SHRINK);
  titleLine->pack_start(*areaActiveBadge(area.active, "area-status-" + area.id), Gtk::PACK_SHRINK);
  texts->pack_start(*titleLine, Gtk::PACK_SHRINK);
  if (area.description && !area.description->empty()) {
    auto* description = areaLabel(*area.description, "area-muted", "area-description-" + area.id);
    description->set_ellipsize(Pango::ELLIPSIZE_END);
    texts->pack_start(*description, Gtk::PACK_SHRINK);
  }
  line->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);

  auto* menu = Gtk::make_managed<Gtk::MenuButton>();
  menu->set_name("area-menu-" + area.id);
  menu->set_relief(Gtk::RELIEF_NONE);
  menu->set_valign(Gtk::ALIGN_CENTER);
  setAccessibleName(*menu, area.name);
  auto* popover = Gtk::make_managed<Gtk::Popover>(*menu);
  auto* items = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto item = [&](const std::string& name, int icon, std::string_view label, std::function<void()> action) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_name(name);
    button->set_relief(Gtk::RELIEF_NONE);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->pack_start(*Gtk::make_managed<IconGlyph>(icon, 18), Gtk::PACK_SHRINK);
    row->pack_start(*Gtk::make_managed<Gtk::Label>(std::string(label)), Gtk::PACK_SHRINK);
    button->add(*row);
    button->signal_clicked().connect([popover, action = std::move(action)] {
      popover->popdown();
      action();
    });
    items->pack_start(*button, Gtk::PACK_SHRINK);
  };
  item("area-edit-" + area.id, IconCodes::edit, l10n->commonEdit(), [this, area] { showAreaDialog(area); });
  item("area-toggle-" + area.id, area.active ? IconCodes::pause : IconCodes::playArrow,
       area.active ? l10n->sDesactivar() : l10n->sActivar(), [this, area] { scope_.spawn(toggleActive(area)); });
  item("area-delete-" + area.id, IconCodes::deleteOutline, l10n->commonDelete(), [this, area] { confirmDelete(area); });
  items->show_all();
  popover->add(*items);
  menu->set_popover(*popover);
  line->pack_start(*menu, Gtk::PACK_SHRINK);
  return card;
}

Task<void> AreasView::toggleActive(Area area) {
  WidgetLiveness liveness(*this);
  try {
    auto writing = updateArea(container_, area.id, toggledAreaFields(area));
    co_await std::move(writing);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    if (Gtk::Widget* shown = liveness.mounted()) showCaughtErrorSnackbar(*shown, std::current_exception());
  }
}

void AreasView::showAreaDialog(std::optional<Area> area) {
  const auto l10n = currentL10n();
  const bool editing = area.has_value();
  ProviderContainer& container = container_;
  auto ignored = showTarvexDialog<bool>(*this, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<AreaForm>(container, area, handle);
    std::weak_ptr<DirtyTracker> tracker = body->tracker();
    auto* guard = Gtk::make_managed<UnsavedChangesGuard>(
        [tracker] {
          auto held = tracker.lock();
          return held && held->isDirty();
        },
        *body);
    return makeResponsiveDialog(
        std::string(editing ? l10n->sEditarArea() : l10n->sNuevaArea2()),
        std::string(editing ? l10n->sModificaLosDatosDelArea() : l10n->sDefineUnNuevoDestinoParaComandas()), *guard,
        body->footer(), DialogSize::large, true);
  });
}

void AreasView::showDetails(const Area& area) {
  const auto l10n = currentL10n();
  auto ignored = showTarvexDialog<bool>(*this, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
    body->set_name("area-details");
    auto* band = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    if (area.colorValue) {
      const Argb faint = (static_cast<Argb>(*area.colorValue) & 0x00FFFFFFu) | (static_cast<Argb>(0.06 * 255) << 24);
      setOwnColourCss(*band, "* { background-color: " + cssColour(faint) + "; border-radius: 12px; padding: 12px; }");
    } else {
      band->get_style_context()->add_class("area-band-primary");
    }
    band->pack_start(*areaCircle(area, 40), Gtk::PACK_SHRINK);
    band->pack_start(*areaLabel(area.name, "area-title"), Gtk::PACK_SHRINK);
    body->pack_start(*band, Gtk::PACK_SHRINK);
    bool first = true;
    auto row = [body, &first](int icon, const std::string& label, Gtk::Widget& value) {
      if (!first) body->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
      first = false;
      auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* glyph = Gtk::make_managed<IconGlyph>(icon, 16);
      glyph->get_style_context()->add_class("area-detail-icon");
      line->pack_start(*glyph, Gtk::PACK_SHRINK);
      line->pack_start(*areaLabel(label, "area-muted"), Gtk::PACK_SHRINK);
      value.set_halign(Gtk::ALIGN_END);
      line->pack_start(value, Gtk::PACK_EXPAND_WIDGET);
      body->pack_start(*line, Gtk::PACK_SHRINK);
    };
    auto value = [](const std::string& text, const std::string& name) {
      auto* label = areaLabel(text, "area-title", name);
      label->set_xalign(1);
      label->set_line_wrap(true);
      return label;
    };
    row(IconCodes::labelTag, "ID", *Gtk::make_managed<CopyableId>(area.id));
    row(IconCodes::info, std::string(l10n->sNombre2()), *value(area.name, "area-details-name"));
    row(IconCodes::checkCircle, std::string(l10n->productStatus()), *areaActiveBadge(area.active, {}, true));
    row(IconCodes::description, std::string(l10n->productDescriptionLabel()),
        *value(area.description ? *area.description : std::string(l10n->sSinDescripcion()), "area-details-description"));
    Gtk::Widget* footer = makeDialogFooter({TarvexDialogAction{.label = std::string(l10n->commonEdit()),
                                                               .onPressed =
                                                                   [this, handle, area] {
                                                                     handle.close();
                                                                     showAreaDialog(area);
                                                                   },
                                                               .kind = TarvexDialogActionKind::primary,
                                                               .icon = IconCodes::edit,
                                                               .name = "area-details-edit"}});
    return makeResponsiveDialog(area.name, std::string(l10n->sDetalleDelArea()), *body, footer, DialogSize::small, true);
  });
}

void AreasView::confirmDelete(const Area& area) {
  const auto l10n = currentL10n();
  ProviderContainer* owner = &container_;
  const std::string id = area.id;
  showBinaryDialog(
      *this, BinaryDialogOptions{
                 .title = std::string(l10n->sEliminarArea()),
                 .message = l10n->sEliminarArg0LosProductosAsignadosAEstaArea(area.name),
                 .onNegative = [](const DialogHandle<bool>& dialog) { dialog.close(); },
                 .onPositive =
                     [this, owner, id](const DialogHandle<bool>& dialog) {
                       scope_.spawn(deleteThenClose(*this,
                                                    [owner, id] { return deleteAreaEverywhere(*owner, id); }, dialog));
                     },
                 .isDestructive = true,
                 .positiveButton = std::string(l10n->commonDelete())});
}

}  // namespace tarvex
