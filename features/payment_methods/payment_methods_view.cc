// SPDX-License-Identifier: MIT
#include "features/payment_methods/payment_methods_view.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/overlay.h>
#include <gtkmm/popover.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/switch.h>

#include <algorithm>
#include <cmath>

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
#include "presentation/dashboard/onboarding_progress.h"
#include "presentation/forms/dirty_tracker.h"
#include "presentation/forms/form_group.h"
#include "presentation/forms/form_validators.h"
#include "presentation/forms/validation_messages.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/payment_methods/payment_methods_operations.h"
#include "presentation/theme/argb_colour.h"
#include "repositories/payment_methods/payment_method_providers.h"
#include "repositories/payment_methods/payment_method_repository_provider.h"

namespace tarvex {
namespace {

const ComponentCss paymentMethodsCss("payment-methods", R"(
.payment-method-card { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 12px; padding: 10px 12px; }
.payment-method-card.dragging { box-shadow: 0 8px 16px @shadow_soft, 0 0 0 2px @primary; }
.payment-method-title { color: @text_primary; font-weight: 600; }
.payment-methods-muted { color: @text_secondary; }
.payment-methods-active-count { color: @primary; }
.payment-methods-summary { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 12px; padding: 16px; }
.payment-methods-summary-title { color: @text_primary; font-weight: 700; }
.payment-method-active-box { background-color: @surface_variant; border-radius: 12px; padding: 12px; }
.payment-method-active-on { color: @primary; }
)");

constexpr int kPaymentMethodsWideFrom = 1024;
constexpr double kHandleDragThreshold = 4;

Gtk::Label* methodLabel(const std::string& text, const char* cssClass, const std::string& name = {}) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  if (cssClass != nullptr) label->get_style_context()->add_class(cssClass);
  if (!name.empty()) label->set_name(name);
  return label;
}

Gtk::Widget* methodCircle(const PaymentMethodModel& method, int size) {
  const Argb colour = static_cast<Argb>(method.colorValue);
  auto* circle = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  auto* icon = Gtk::make_managed<TarvexIcon>(static_cast<int>(method.iconCode), size / 2, colour);
  icon->set_halign(Gtk::ALIGN_CENTER);
  icon->set_valign(Gtk::ALIGN_CENTER);
  icon->set_vexpand(true);
  circle->pack_start(*icon, Gtk::PACK_EXPAND_WIDGET);
  const Argb faint = (colour & 0x00FFFFFFu) | (static_cast<Argb>(0.15 * 255) << 24);
  setOwnColourCss(*circle, "* { background-color: " + cssColour(faint) + "; border-radius: " + std::to_string(size / 2) +
                               "px; min-width: " + std::to_string(size) + "px; min-height: " + std::to_string(size) +
                               "px; }");
  circle->set_valign(Gtk::ALIGN_CENTER);
  circle->set_vexpand(false);  // the icon's expansion stays inside the circle
  return circle;
}

Gtk::Widget* statusChip(bool active, const std::string& name = {}) {
  const auto l10n = currentL10n();
  auto* chip = Gtk::make_managed<TarvexChip>(TarvexChip::Options{
      .label = std::string(active ? l10n->sActivo() : l10n->sInactivo()),
      .foreground = active ? "on_primary_container" : "on_surface_variant",
      .background = active ? "primary_container" : "surface_container_high"});
  if (!name.empty()) chip->set_name(name);
  return chip;
}

class PaymentMethodForm : public Gtk::Box {
 public:
  PaymentMethodForm(ProviderContainer& container, std::optional<PaymentMethodModel> existing, DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
        container_(container),
        existing_(std::move(existing)),
        dialog_(std::move(dialog)) {
    set_name("payment-method-form");
    const auto l10n = currentL10n();
    iconCode_ = existing_ ? static_cast<int>(existing_->iconCode) : IconCodes::attachMoney;
    colour_ = existing_ ? static_cast<Argb>(existing_->colorValue) : 0xFF1976D2u;
    evidence_ = existing_ && existing_->requiresEvidence;
    active_ = existing_ ? existing_->active : true;
    name_ = std::make_shared<FormControl<std::string>>(existing_ ? existing_->label : std::string(),
                                                       std::vector{Validators::maxLength(Validators::kLabelColumnMaxLength)});
    form_ = std::make_shared<FormGroup>();
    form_->add("name", name_);
    tracker_ = DirtyTracker::forForm(form_);

    auto* name = Gtk::make_managed<TarvexTextInput>(
        name_, TarvexTextInputOptions{.name = "payment-method-form-name", .label = std::string(l10n->sNombre()),
                                      .autofocus = !existing_,
                                      .messages = ValidationMessages{{Validators::maxLengthKey,
                                                                      maxLengthMessage(Validators::kLabelColumnMaxLength)}}});
    name->entry()->set_placeholder_text(std::string(l10n->sEjEfectivoTarjetaTransferencia()));
    pack_start(*fieldWithInfo(*name, l10n->sNombre2(), l10n->sNombreDelMetodoDePagoApareceEnEl()), Gtk::PACK_SHRINK);
    icons_ = Gtk::make_managed<TarvexIconPicker>(
        iconCode_,
        [this](int code) {
          iconCode_ = code;
          tracker_->mark();
        },
        colour_, 120);
    pack_start(*fieldWithInfo(*icons_, l10n->commonIcon(), l10n->sIconoVisualDelMetodoDePagoSeMuestra()),
               Gtk::PACK_SHRINK);
    auto* colours = Gtk::make_managed<TarvexColorPicker>(colour_, [this](Argb colour) {
      colour_ = colour;
      icons_->setColorValue(colour);
      tracker_->mark();
    });
    pack_start(*fieldWithInfo(*colours, l10n->commonColor(), l10n->sColorDistintivoDelMetodoDePagoAyudaA()),
               Gtk::PACK_SHRINK);
    pack_start(*fieldWithInfo(*switchLine("payment-method-form-evidence", std::string(l10n->sRequiereComprobante()),
                                          std::string(l10n->sSolicitarReferenciaEvidenciaAlPagar()), evidence_),
                              l10n->sRequiereComprobante(), l10n->sSiEstaActivoElSistemaSolicitaraUnaReferencia()),
               Gtk::PACK_SHRINK);
    activeLine_ = methodLabel("", nullptr);
    auto* activeBox = switchLine("payment-method-form-active", std::string(l10n->sMetodoActivo()), "", active_);
    activeBox->get_style_context()->add_class("payment-method-active-box");
    pack_start(*fieldWithInfo(*activeBox, l10n->sMetodoActivo(), l10n->sLosMetodosActivosAparecenEnElPosPara()),
               Gtk::PACK_SHRINK);
    showActiveLine();
    footer_ = makeDialogFooter(
        {cancelDialogAction([dialog = dialog_] { dialog.close(); }, "payment-method-form-cancel"),
         TarvexDialogAction{.label = std::string(existing_ ? l10n->commonSave() : l10n->commonCreate()),
                            .onPressed = [this] { scope_.spawn(save()); },
                            .kind = TarvexDialogActionKind::primary,
                            .icon = existing_ ? IconCodes::save : IconCodes::add,
                            .name = "payment-method-form-save"}});
  }

  Gtk::Widget* footer() { return footer_; }
  std::shared_ptr<DirtyTracker> tracker() const { return tracker_; }

 private:
  Gtk::Box* switchLine(const std::string& name, const std::string& title, const std::string& subtitle, bool& value) {
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    texts->pack_start(*methodLabel(title, "payment-method-title"), Gtk::PACK_SHRINK);
    if (!subtitle.empty()) texts->pack_start(*methodLabel(subtitle, "payment-methods-muted"), Gtk::PACK_SHRINK);
    else texts->pack_start(*(activeLineHolder_ = Gtk::make_managed<Gtk::Box>()), Gtk::PACK_SHRINK);
    line->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    auto* toggle = Gtk::make_managed<Gtk::Switch>();
    toggle->set_name(name);
    toggle->set_active(value);
    toggle->set_valign(Gtk::ALIGN_CENTER);
    setAccessibleName(*toggle, title);
    toggle->property_active().signal_changed().connect([this, toggle, &value] {
      value = toggle->get_active();
      tracker_->mark();
      showActiveLine();
    });
    line->pack_start(*toggle, Gtk::PACK_SHRINK);
    return line;
  }

  void showActiveLine() {
    if (activeLineHolder_ == nullptr || activeLine_ == nullptr) return;
    const auto l10n = currentL10n();
    if (activeLine_->get_parent() == nullptr) activeLineHolder_->pack_start(*activeLine_, Gtk::PACK_SHRINK);
    activeLine_->set_text(std::string(active_ ? l10n->sElMetodoEstaVisibleYDisponibleEnEl()
                                              : l10n->sElMetodoEstaPausadoYNoApareceEn()));
    auto style = activeLine_->get_style_context();
    style->remove_class(active_ ? "payment-methods-muted" : "payment-method-active-on");
    style->add_class(active_ ? "payment-method-active-on" : "payment-methods-muted");
  }

  Task<void> save() {
    if (saving_) co_return;
    std::string label = name_->value().value_or("");
    label.erase(0, label.find_first_not_of(" \t\n"));
    label.erase(label.find_last_not_of(" \t\n") + 1);
    if (label.empty()) {
      showTarvexSnackbar(*this, std::string(currentL10n()->sElNombreEsObligatorio()), SnackbarVariant::error);
      co_return;
    }
    name_->markAsTouched();
    if (!name_->valid()) co_return;  // the field says how long the name may be
    saving_ = true;
    WidgetLiveness liveness(*this);
    try {
      PaymentMethodFields fields{.label = label, .iconCode = iconCode_, .colorValue = colour_,
                                 .requiresEvidence = evidence_, .active = active_};
      if (existing_) {
        fields.sortOrder = existing_->sortOrder;
        auto writing = updatePaymentMethod(container_, existing_->id, std::move(fields));
        co_await std::move(writing);
      } else {
        auto reading = container_.read(paymentMethodRepositoryProvider)->getAll();
        const std::vector<PaymentMethodModel> stored = co_await std::move(reading);
        fields.sortOrder = static_cast<std::int64_t>(stored.size());
        auto writing = createPaymentMethod(container_, std::move(fields));
        co_await std::move(writing);
      }
      if (liveness.mounted() != nullptr) {
        tracker_->reset();
        dialog_.close(true);
      }
    } catch (const OperationCancelled&) {
      throw;
    } catch (...) {
      if (Gtk::Widget* mounted = liveness.mounted()) showCaughtErrorSnackbar(*mounted, std::current_exception());
    }
    if (liveness.mounted() != nullptr) saving_ = false;
  }

  ProviderContainer& container_;
  std::optional<PaymentMethodModel> existing_;
  DialogHandle<bool> dialog_;
  std::shared_ptr<FormControl<std::string>> name_;
  std::shared_ptr<FormGroup> form_;
  std::shared_ptr<DirtyTracker> tracker_;
  TarvexIconPicker* icons_ = nullptr;
  Gtk::Box* activeLineHolder_ = nullptr;
  Gtk::Label* activeLine_ = nullptr;
  Gtk::Widget* footer_ = nullptr;
  int iconCode_ = 0;
  Argb colour_ = 0;
  bool evidence_ = false;
  bool active_ = true;
  bool saving_ = false;
  AsyncScope scope_;
};

}  // namespace

PaymentMethodsView::PaymentMethodsView(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container) {
  set_name("payment-methods");
  // The welcome card's configuration step counts this screen as seen.
  container_.read(onboardingProgressProvider.notifier())->markVisited(OnboardingPage::paymentMethods);
  const auto l10n = currentL10n();
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  page->set_margin_start(16);
  page->set_margin_end(16);
  page->set_margin_top(16);
  page->set_margin_bottom(96);
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  count_ = methodLabel("", "payment-method-title", "payment-methods-count");
  activeCount_ = methodLabel("", "payment-methods-active-count", "payment-methods-active-count");
  header->pack_start(*count_, Gtk::PACK_SHRINK);
  header->pack_start(*activeCount_, Gtk::PACK_SHRINK);
  header->pack_end(*methodLabel(std::string(l10n->sArrastraParaReordenar()), "payment-methods-muted"), Gtk::PACK_SHRINK);
  page->pack_start(*header, Gtk::PACK_SHRINK);
  content_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  content_->set_valign(Gtk::ALIGN_START);
  list_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  list_->set_name("payment-methods-list");
  list_->set_hexpand(true);
  list_->set_valign(Gtk::ALIGN_START);
  summary_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  summary_->set_name("payment-methods-summary");
  summary_->get_style_context()->add_class("payment-methods-summary");
  summary_->set_valign(Gtk::ALIGN_START);
  summary_->set_size_request(300, -1);
  content_->pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  content_->pack_start(*summary_, Gtk::PACK_SHRINK);
  page->pack_start(*content_, Gtk::PACK_SHRINK);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(*page);
  auto* empty = Gtk::make_managed<EmptyState>(
      EmptyState::Options{.icon = IconCodes::attachMoney,
                          .title = std::string(l10n->sNoHayMetodosDePago()),
                          .message = std::string(l10n->sCreaTuPrimerMetodoDePagoParaEmpezar())});
  faces_ = Gtk::make_managed<AsyncContent>(
      *scroller, AsyncContent::Options{.name = "payment-methods",
                                       .errorTitle = std::string(l10n->sErrorAlCargarMetodosDePago()),
                                       .empty = empty});
  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  overlay->add(*faces_);
  auto* create = Gtk::make_managed<ResponsiveFloatingButton>(IconCodes::add, std::string(l10n->sNuevoMetodo()),
                                                             [this] { showMethodDialog(std::nullopt); });
  create->set_name("payment_methods_create");
  create->set_halign(Gtk::ALIGN_END);
  create->set_valign(Gtk::ALIGN_END);
  create->set_margin_end(16);
  create->set_margin_bottom(16);
  overlay->add_overlay(*create);
  pack_start(*overlay, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  faces_->showLoading();
  methodsWatch_ = container_.listen(
      watchPaymentMethodsProvider,
      [this](const AsyncValue<std::vector<PaymentMethodModel>>& methods) {
        methods_ = methods;
        localOrder_.reset();
        render();
      },
      {}, true);
}

PaymentMethodsView::~PaymentMethodsView() { WidgetLiveness(*this).end(); }

void PaymentMethodsView::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const bool wide = allocation.get_width() >= kPaymentMethodsWideFrom;
  if (wide_ == wide) return;
  wide_ = wide;
  Glib::signal_idle().connect_once(whileAlive(*this, [this, wide] {
    content_->set_orientation(wide ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL);
    summary_->set_visible(wide);
  }));
}

std::vector<PaymentMethodModel> PaymentMethodsView::shown() const {
  if (localOrder_) return *localOrder_;
  return methods_.hasValue() ? listedPaymentMethods(methods_.value()) : std::vector<PaymentMethodModel>{};
}

void PaymentMethodsView::render() {
  const auto l10n = currentL10n();
  if (methods_.isLoading()) return faces_->showLoading();
  if (methods_.hasError()) return faces_->showError(methods_.error());
  const std::vector<PaymentMethodModel> listed = shown();
  if (listed.empty()) return faces_->showEmpty();
  const auto active = std::count_if(listed.begin(), listed.end(), [](const PaymentMethodModel& m) { return m.active; });
  count_->set_text(l10n->sArg0Metodos(static_cast<std::int64_t>(listed.size())));
  activeCount_->set_text(l10n->sActivecountActivos(active));
  clearChildren(*list_);
  cards_.clear();
  for (std::size_t i = 0; i < listed.size(); ++i) {
    Gtk::Widget* card = makeCard(listed[i], i);
    cards_.push_back(card);
    list_->pack_start(*card, Gtk::PACK_SHRINK);
  }
  list_->show_all();
  renderSummary(listed);
  faces_->showContent();
}

void PaymentMethodsView::renderSummary(const std::vector<PaymentMethodModel>& listed) {
  const auto l10n = currentL10n();
  clearChildren(*summary_);
  const auto active = std::count_if(listed.begin(), listed.end(), [](const PaymentMethodModel& m) { return m.active; });
  summary_->pack_start(*methodLabel(std::string(l10n->sResumen()), "payment-methods-summary-title"), Gtk::PACK_SHRINK);
  auto row = [this](int icon, std::string_view label, long value, const std::string& name) {
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    line->pack_start(*Gtk::make_managed<IconGlyph>(icon, 18), Gtk::PACK_SHRINK);
    line->pack_start(*methodLabel(std::string(label), "payment-methods-muted"), Gtk::PACK_EXPAND_WIDGET);
    auto* text = methodLabel(std::to_string(value), nullptr, name);
    text->set_xalign(1);
    line->pack_start(*text, Gtk::PACK_SHRINK);
    summary_->pack_start(*line, Gtk::PACK_SHRINK);
  };
  row(IconCodes::attachMoney, l10n->sMetodoDePago(), static_cast<long>(listed.size()), "payment-methods-summary-count");
  row(IconCodes::checkCircle, l10n->sActivos(), static_cast<long>(active), "payment-methods-summary-active");
  row(IconCodes::block, l10n->sPausados(), static_cast<long>(listed.size() - active), "payment-methods-summary-paused");
  summary_->show_all();
  if (wide_) summary_->set_visible(*wide_);
}

Gtk::Widget* PaymentMethodsView::makeCard(const PaymentMethodModel& method, std::size_t position) {
  const auto l10n = currentL10n();
  auto* card = Gtk::make_managed<Gtk::EventBox>();
  card->set_name("payment-method-" + method.id);
  card->get_style_context()->add_class("payment-method-card");
  card->signal_button_release_event().connect([this, method](GdkEventButton* event) {
    if (event->button != 1 || drag_) return false;
    showDetails(method);
    return true;
  });
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  card->add(*line);
  line->pack_start(*methodCircle(method, 40), Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* titleLine = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* title = methodLabel(method.displayLabel(), "payment-method-title");
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  titleLine->pack_start(*title, Gtk::PACK_SHRINK);
  if (method.isBuiltIn)
    titleLine->pack_start(*Gtk::make_managed<TarvexChip>(TarvexChip::Options{.label = std::string(l10n->sPredefinido())}),
                          Gtk::PACK_SHRINK);
  titleLine->pack_start(*statusChip(method.active, "payment-method-status-" + method.id), Gtk::PACK_SHRINK);
  texts->pack_start(*titleLine, Gtk::PACK_SHRINK);
  texts->pack_start(*methodLabel(std::string(method.requiresEvidence ? l10n->sRequiereComprobante()
                                                                     : l10n->sNoRequiereComprobante()),
                                 "payment-methods-muted"),
                    Gtk::PACK_SHRINK);
  line->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);

  auto* menu = Gtk::make_managed<Gtk::MenuButton>();
  menu->set_name("payment-method-menu-" + method.id);
  menu->set_relief(Gtk::RELIEF_NONE);
  menu->set_valign(Gtk::ALIGN_CENTER);
  setAccessibleName(*menu, method.displayLabel());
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
  if (!method.isBuiltIn)
    item("payment-method-edit-" + method.id, IconCodes::edit, l10n->commonEdit(), [this, method] { showMethodDialog(method); });
  item("payment-method-toggle-" + method.id, method.active ? IconCodes::block : IconCodes::checkCircle,
       method.active ? l10n->sDesactivar() : l10n->sActivar(), [this, method] { scope_.spawn(toggleActive(method)); });
  if (!method.isBuiltIn)
    item("payment-method-delete-" + method.id, IconCodes::deleteOutline, l10n->commonDelete(),
         [this, method] { confirmDelete(method); });
  items->show_all();
  popover->add(*items);
  menu->set_popover(*popover);
  line->pack_start(*menu, Gtk::PACK_SHRINK);

  // The handle: a drag starts from it at once, no long press.
  auto* handle = Gtk::make_managed<Gtk::EventBox>();
  handle->set_name("payment-method-handle-" + method.id);
  handle->set_tooltip_text(std::string(l10n->sArrastrarParaReordenar()));
  handle->add(*Gtk::make_managed<IconGlyph>(IconCodes::dragIndicator, 22));
  handle->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK);
  handle->signal_button_press_event().connect([this, position](GdkEventButton* event) {
    if (event->button != 1) return false;
    drag_ = HandleDrag{position, event->y, false};
    return true;
  });
  handle->signal_motion_notify_event().connect([this, position, card](GdkEventMotion* event) {
    if (!drag_ || drag_->from != position) return false;
    if (!drag_->moving && std::abs(event->y - drag_->startY) >= kHandleDragThreshold) {
      drag_->moving = true;
      card->get_style_context()->add_class("dragging");
    }
    return true;
  });
  handle->signal_button_release_event().connect([this, position, handle](GdkEventButton* event) {
    if (!drag_ || drag_->from != position || event->button != 1) return false;
    const bool moved = drag_->moving;
    const std::size_t to = dropPositionAt(*handle, event->y);
    Glib::signal_idle().connect_once(whileAlive(*this, [this] { drag_.reset(); }));
    if (moved) scope_.spawn(dropAt(position, to));
    return true;
  });
  line->pack_start(*handle, Gtk::PACK_SHRINK);
  return card;
}

// The drop position, counted before the removal: the number of cards whose
// middle lies above the pointer.
std::size_t PaymentMethodsView::dropPositionAt(Gtk::Widget& handle, double y) const {
  int listX = 0;
  int listY = 0;
  if (!handle.translate_coordinates(*list_, 0, static_cast<int>(std::lround(y)), listX, listY)) return 0;
  std::size_t position = 0;
  for (Gtk::Widget* card : cards_) {
    int cardX = 0;
    int cardY = 0;
    card->translate_coordinates(*list_, 0, 0, cardX, cardY);
    if (cardY + card->get_allocated_height() / 2 < listY) ++position;
  }
  return position;
}

Task<void> PaymentMethodsView::dropAt(std::size_t from, std::size_t to) {
  std::vector<PaymentMethodModel> ordered = movedPaymentMethods(shown(), from, to);
  localOrder_ = ordered;
  render();
  WidgetLiveness liveness(*this);
  try {
    auto writing = reorderPaymentMethods(container_, std::move(ordered));
    co_await std::move(writing);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    if (Gtk::Widget* shownView = liveness.mounted()) showCaughtErrorSnackbar(*shownView, std::current_exception());
  }
}

Task<void> PaymentMethodsView::toggleActive(PaymentMethodModel method) {
  WidgetLiveness liveness(*this);
  try {
    auto writing = updatePaymentMethod(container_, method.id,
                                       {.label = method.label, .iconCode = method.iconCode,
                                        .colorValue = method.colorValue, .requiresEvidence = method.requiresEvidence,
                                        .active = !method.active, .sortOrder = method.sortOrder});
    co_await std::move(writing);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    if (Gtk::Widget* shownView = liveness.mounted()) showCaughtErrorSnackbar(*shownView, std::current_exception());
  }
}

void PaymentMethodsView::showMethodDialog(std::optional<PaymentMethodModel> method) {
  const auto l10n = currentL10n();
  const bool editing = method.has_value();
  ProviderContainer& container = container_;
  auto ignored = showTarvexDialog<bool>(*this, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<PaymentMethodForm>(container, method, handle);
    std::weak_ptr<DirtyTracker> tracker = body->tracker();
    auto* guard = Gtk::make_managed<UnsavedChangesGuard>(
        [tracker] {
          auto held = tracker.lock();
          return held && held->isDirty();
        },
        *body);
    return makeResponsiveDialog(std::string(editing ? l10n->sEditarMetodoDePago() : l10n->sNuevoMetodoDePago()),
                                std::string(editing ? l10n->sModificaLosDatosDelMetodoDePago()
                                                    : l10n->sDefineUnNuevoMetodoDePagoParaEl()),
                                *guard, body->footer(), DialogSize::large, true);
  });
}

void PaymentMethodsView::showDetails(const PaymentMethodModel& method) {
  const auto l10n = currentL10n();
  auto ignored = showTarvexDialog<bool>(*this, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
    body->set_name("payment-method-details");
    auto* band = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    band->pack_start(*methodCircle(method, 48), Gtk::PACK_SHRINK);
    band->pack_start(*methodLabel(method.displayLabel(), "payment-method-title"), Gtk::PACK_SHRINK);
    body->pack_start(*band, Gtk::PACK_SHRINK);
    auto row = [body](int icon, const std::string& label, Gtk::Widget& value) {
      auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      line->pack_start(*Gtk::make_managed<IconGlyph>(icon, 18), Gtk::PACK_SHRINK);
      line->pack_start(*methodLabel(label, "payment-methods-muted"), Gtk::PACK_EXPAND_WIDGET);
      line->pack_start(value, Gtk::PACK_SHRINK);
      body->pack_start(*line, Gtk::PACK_SHRINK);
    };
    row(IconCodes::localOffer, "ID", *Gtk::make_managed<CopyableId>(method.id));
    row(IconCodes::info, std::string(l10n->sNombre2()), *methodLabel(method.displayLabel(), nullptr));
    row(IconCodes::checkCircle, std::string(l10n->productStatus()), *statusChip(method.active));
    row(IconCodes::lock, std::string(l10n->sTipo()),
        method.isBuiltIn ? *static_cast<Gtk::Widget*>(Gtk::make_managed<TarvexChip>(TarvexChip::Options{
                               .label = std::string(l10n->sPredefinido()), .icon = IconCodes::lock}))
                         : *static_cast<Gtk::Widget*>(methodLabel(std::string(l10n->sPersonalizado()), nullptr)));
    row(method.requiresEvidence ? IconCodes::receiptLong : IconCodes::receipt, std::string(l10n->sComprobante()),
        *methodLabel(std::string(method.requiresEvidence ? l10n->sRequerido() : l10n->sNoRequerido()), nullptr));
    Gtk::Widget* footer = nullptr;
    if (!method.isBuiltIn)
      footer = makeDialogFooter({TarvexDialogAction{.label = std::string(l10n->commonEdit()),
                                                    .onPressed =
                                                        [this, handle, method] {
                                                          handle.close();
                                                          showMethodDialog(method);
                                                        },
                                                    .kind = TarvexDialogActionKind::primary,
                                                    .icon = IconCodes::edit,
                                                    .name = "payment-method-details-edit"}});
    return makeResponsiveDialog(method.displayLabel(), std::string(l10n->sDetalleDelMetodoDePago()), *body, footer,
                                DialogSize::small, true);
  });
}

void PaymentMethodsView::confirmDelete(const PaymentMethodModel& method) {
  const auto l10n = currentL10n();
  ProviderContainer* owner = &container_;
  const std::string id = method.id;
  showBinaryDialog(
      *this, BinaryDialogOptions{
                 .title = std::string(l10n->sEliminarMetodoDePago()),
                 .message = l10n->sEliminarArg0LasVentasExistentesMantendranSuMetodo(method.displayLabel()),
                 .onNegative = [](const DialogHandle<bool>& dialog) { dialog.close(); },
                 .onPositive =
                     [this, owner, id](const DialogHandle<bool>& dialog) {
                       scope_.spawn(deleteThenClose(*this,
                                                    [owner, id] { return deletePaymentMethod(*owner, id); }, dialog));
                     },
                 .isDestructive = true,
                 .positiveButton = std::string(l10n->commonDelete())});
}

}  // namespace tarvex
