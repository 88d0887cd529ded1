// SPDX-License-Identifier: MIT
#include "features/payment_methods/payment_methods_view.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/popover.h>
#include <gtkmm/switch.h>

#include <algorithm>
#include <cmath>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/clipboard/copyable_id.h"
#include "features/common/color/tarvex_color_picker.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/dialogs/deletion_confirmation.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/common/forms/form_dialog.h"
#include "features/common/forms/record_form.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/icons/look_pickers.h"
#include "features/common/icons/tarvex_icon_picker.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/kit/step_failure.h"
#include "features/common/layout/card_list_parts.h"
#include "features/common/layout/chips.h"
#include "features/common/popover/field_with_info.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/common/theme/component_css.h"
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

// Shows the payment methods as cards and lets the user create, edit, toggle, delete and reorder
// them. The view watches the stored methods: a change lands in methods_, drops the local order and
// rebuilds the cards. Edits travel the other way, as the form, the card menu and a drag spawn
// coroutines that write through the payment-method operations, and the stored result comes back
// through the watch. A reorder is the one write shown before it is stored, by way of localOrder_.
// The coroutines take a WidgetLiveness before their first wait, since the widget may be gone when
// they resume.
const ComponentCss paymentMethodsCss("payment-methods", R"(
.list-card.dragging { box-shadow: 0 8px 16px @shadow_soft, 0 0 0 2px @primary; }
.payment-methods-active-count { color: @primary; }
.payment-method-active-box { background-color: @surface_variant; border-radius: 12px; padding: 12px; }
.payment-method-active-on { color: @primary; }
)");

// Vertical distance, in the units of the event's y, that separates a press on the handle from a
// drag. A press at y 10 is still a plain press at 13 and becomes a drag at 14.
constexpr double kHandleDragThreshold = 4;

Gtk::Widget* methodCircle(const PaymentMethodModel& method, int size) {
  return colourIconCircle(static_cast<int>(method.iconCode), static_cast<Argb>(method.colorValue), size);
}

// The cards pass a name built from the method's id, so one chip can be found among many. The
// details dialog leaves it empty.
Gtk::Widget* statusChip(bool active, const std::string& name = {}) {
  const auto l10n = currentL10n();
  return activeStatusChip(active, std::string(l10n->sActivo()), std::string(l10n->sInactivo()), name);
}

// The dialog body for both creating and editing. Without an existing method it starts from
// defaults and creates; with one it starts from that method's values and updates it. The widgets
// write straight into the fields, and save() reads them from there.
class PaymentMethodForm : public RecordForm<PaymentMethodModel> {
 public:
  PaymentMethodForm(ProviderContainer& container, std::optional<PaymentMethodModel> existing, DialogHandle<bool> dialog)
      : RecordForm(container, std::move(existing), std::move(dialog), "payment-method-form") {
    const auto l10n = currentL10n();
    // The fields get their start values before a widget is built, because the pickers and switches
    // below take their first state from them.
    iconCode_ = existing_ ? static_cast<int>(existing_->iconCode) : IconCodes::attachMoney;
    colour_ = existing_ ? static_cast<Argb>(existing_->colorValue) : 0xFF1976D2u;
    evidence_ = existing_ && existing_->requiresEvidence;
    active_ = existing_ ? existing_->active : true;
    // The label text lives in this control rather than in a plain field, so save() can ask it for
    // both the value and the validity.
    name_ = std::make_shared<FormControl<std::string>>(existing_ ? existing_->label : std::string(),
                                                       std::vector{Validators::maxLength(Validators::kLabelColumnMaxLength)});
    form_ = std::make_shared<FormGroup>();
    form_->add("name", name_);
    // Built once the name control is in the group. The icon, the colour and the two switches are
    // not form controls, so their callbacks have to call mark() themselves.
    tracker_ = DirtyTracker::forForm(form_);

    auto* name = Gtk::make_managed<TarvexTextInput>(
        name_, TarvexTextInputOptions{.name = "payment-method-form-name", .label = std::string(l10n->sNombre()),
                                      .autofocus = !existing_,
                                      .messages = ValidationMessages{{Validators::maxLengthKey,
                                                                      maxLengthMessage(Validators::kLabelColumnMaxLength)}}});
    name->entry()->set_placeholder_text(std::string(l10n->sEjEfectivoTarjetaTransferencia()));
    pack_start(*fieldWithInfo(*name, l10n->sNombre2(), l10n->sNombreDelMetodoDePagoApareceEnEl()), Gtk::PACK_SHRINK);
    // The callback does nothing but mark the form as changed. The choice itself is kept in
    // iconCode_ and colour_, which are handed over here and read again by save().
    const LookPickers look = makeLookPickersOver(iconCode_, colour_, [this] { tracker_->mark(); }, 120);
    pack_start(*fieldWithInfo(*look.icons, l10n->commonIcon(), l10n->sIconoVisualDelMetodoDePagoSeMuestra()),
               Gtk::PACK_SHRINK);
    pack_start(*fieldWithInfo(*look.colours, l10n->commonColor(), l10n->sColorDistintivoDelMetodoDePagoAyudaA()),
               Gtk::PACK_SHRINK);
    pack_start(*fieldWithInfo(*switchLine("payment-method-form-evidence", std::string(l10n->sRequiereComprobante()),
                                          std::string(l10n->sSolicitarReferenciaEvidenciaAlPagar()), evidence_),
                              l10n->sRequiereComprobante(), l10n->sSiEstaActivoElSistemaSolicitaraUnaReferencia()),
               Gtk::PACK_SHRINK);
    // Created without text or parent. showActiveLine() packs it into the holder that switchLine()
    // makes for the active switch, and fills in the words and the style.
    activeLine_ = cardListLabel("", nullptr);
    auto* activeBox = switchLine("payment-method-form-active", std::string(l10n->sMetodoActivo()), "", active_);
    activeBox->get_style_context()->add_class("payment-method-active-box");
    pack_start(*fieldWithInfo(*activeBox, l10n->sMetodoActivo(), l10n->sLosMetodosActivosAparecenEnElPosPara()),
               Gtk::PACK_SHRINK);
    // Needs both the label and its holder, so it comes after the two lines that make them. Without
    // this call the line would stay blank until a switch is first moved.
    showActiveLine();
    footer_ = makeFormFooter("payment-method-form", existing_.has_value(), dialog_, [this] { scope_.spawn(save()); });
  }

 private:
  // Builds a titled switch bound to a field. The handler keeps a reference to value, so the
  // argument must be a member of this form and not a local. An empty subtitle marks the switch
  // whose second line changes with its state: it gets activeLineHolder_ instead of a fixed text,
  // so one switch at the most may pass an empty one.
  Gtk::Box* switchLine(const std::string& name, const std::string& title, const std::string& subtitle, bool& value) {
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    texts->pack_start(*cardListLabel(title, kListTitleClass), Gtk::PACK_SHRINK);
    if (!subtitle.empty()) texts->pack_start(*cardListLabel(subtitle, kListMutedClass), Gtk::PACK_SHRINK);
    else texts->pack_start(*(activeLineHolder_ = Gtk::make_managed<Gtk::Box>()), Gtk::PACK_SHRINK);
    line->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    auto* toggle = Gtk::make_managed<Gtk::Switch>();
    toggle->set_name(name);
    // Set before the handler is connected. The other way round, loading an active method would
    // count as a change by the user and mark the form dirty.
    toggle->set_active(value);
    toggle->set_valign(Gtk::ALIGN_CENTER);
    setAccessibleName(*toggle, title);
    // Runs for both switches. Refreshing the active line after a change of the evidence switch
    // just writes the same text again.
    toggle->property_active().signal_changed().connect([this, toggle, &value] {
      value = toggle->get_active();
      tracker_->mark();
      showActiveLine();
    });
    line->pack_start(*toggle, Gtk::PACK_SHRINK);
    return line;
  }

  // Brings the line under the active switch into step with active_. It may run again and again:
  // the label is packed on the first call alone, and the text and class are set anew each time.
  void showActiveLine() {
    // The holder and the label are made at different points of the constructor, so either may
    // still be null.
    if (activeLineHolder_ == nullptr || activeLine_ == nullptr) return;
    const auto l10n = currentL10n();
    if (activeLine_->get_parent() == nullptr) activeLineHolder_->pack_start(*activeLine_, Gtk::PACK_SHRINK);
    activeLine_->set_text(std::string(active_ ? l10n->sElMetodoEstaVisibleYDisponibleEnEl()
                                              : l10n->sElMetodoEstaPausadoYNoApareceEn()));
    auto style = activeLine_->get_style_context();
    // The class of the opposite state goes first, so the label never carries the muted and the
    // highlighted look together after a toggle.
    style->remove_class(active_ ? kListMutedClass : "payment-method-active-on");
    style->add_class(active_ ? "payment-method-active-on" : kListMutedClass);
  }

  // Trims and checks the name, then writes the method and closes the dialog with true. A failed
  // check or write leaves the dialog open with what was typed.
  Task<void> save() {
    // A second click while the first write is still waiting ends here, so one dialog cannot create
    // the method twice.
    if (saving_) co_return;
    std::string label = name_->value().value_or("");
    // For "  Cash " this removes the two leading blanks and the next line cuts after index 3,
    // giving "Cash". With blanks alone, the search finds nothing and the erase takes the whole
    // text; the next search then yields npos, which plus one is 0, so erasing an empty string is
    // harmless.
    label.erase(0, label.find_first_not_of(" \t\n"));
    label.erase(label.find_last_not_of(" \t\n") + 1);
    if (label.empty()) {
      showTarvexSnackbar(*this, std::string(currentL10n()->sElNombreEsObligatorio()), SnackbarVariant::error);
      co_return;
    }
    // The name control is marked as touched before its validity is read, so that a user who never
    // left the field still sees its message.
    name_->markAsTouched();
    if (!name_->valid()) co_return;  // the field says how long the name may be
    // Set after the checks, so their early returns cannot leave the form locked. From here on,
    // each path that finds the form still there clears it at the end.
    saving_ = true;
    WidgetLiveness liveness(*this);
    try {
      PaymentMethodFields fields{.label = label, .iconCode = iconCode_, .colorValue = colour_,
                                 .requiresEvidence = evidence_, .active = active_};
      if (existing_) {
        // An edit keeps the method's place in the list, as the form has no field for the order.
        fields.sortOrder = existing_->sortOrder;
        auto writing = updatePaymentMethod(container_, existing_->id, std::move(fields));
        co_await std::move(writing);
      } else {
        auto reading = container_.read(paymentMethodRepositoryProvider)->getAll();
        const std::vector<PaymentMethodModel> stored = co_await std::move(reading);
        // A new method takes the number of stored methods as its order: with three stored it gets
        // 3, which puts it behind orders 0, 1 and 2. The count is read at the moment of saving,
        // not when the dialog opened.
        fields.sortOrder = static_cast<std::int64_t>(stored.size());
        auto writing = createPaymentMethod(container_, std::move(fields));
        co_await std::move(writing);
      }
      // The form may have been destroyed during the wait, so the tracker and the dialog are
      // touched only if it still stands. The tracker is reset before closing, so that the dialog
      // closes with no change left marked.
      if (liveness.mounted() != nullptr) {
        tracker_->reset();
        dialog_.close(true);
      }
    } catch (...) {
      showStepFailure(liveness);
    }
    // Asked again rather than reusing the answer above, because closing the dialog may itself take
    // the form away, and saving_ would then be written into a dead object.
    if (liveness.mounted() != nullptr) saving_ = false;
  }

  std::shared_ptr<FormControl<std::string>> name_;
  std::shared_ptr<FormGroup> form_;
  Gtk::Box* activeLineHolder_ = nullptr;
  Gtk::Label* activeLine_ = nullptr;
  int iconCode_ = 0;
  Argb colour_ = 0;
  bool evidence_ = false;
  bool active_ = true;
  bool saving_ = false;
  // Declared last and so destroyed first, while the fields used by a running save() still exist.
  AsyncScope scope_;
};

}  // namespace

PaymentMethodsView::PaymentMethodsView(ProviderContainer& container)
    : CardListPage(Options{.name = "payment-methods",
                           .errorTitle = std::string(currentL10n()->sErrorAlCargarMetodosDePago()),
                           .empty = {.icon = IconCodes::attachMoney,
                                     .title = std::string(currentL10n()->sNoHayMetodosDePago()),
                                     .message = std::string(currentL10n()->sCreaTuPrimerMetodoDePagoParaEmpezar())},
                           .createIcon = IconCodes::add,
                           .createLabel = std::string(currentL10n()->sNuevoMetodo()),
                           .createName = "payment_methods_create",
                           .onCreate = [this] { showMethodDialog(std::nullopt); },
                           .summaryOnlyWhenWide = true}),
      container_(container) {
  // The welcome card's configuration step counts this screen as seen.
  container_.read(onboardingProgressProvider.notifier())->markVisited(OnboardingPage::paymentMethods);
  // The header is built before the watch starts, because render() writes into count_ and
  // activeCount_ without testing them for null.
  const auto l10n = currentL10n();
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  count_ = cardListLabel("", kListTitleClass, "payment-methods-count");
  activeCount_ = cardListLabel("", "payment-methods-active-count", "payment-methods-active-count");
  header->pack_start(*count_, Gtk::PACK_SHRINK);
  header->pack_start(*activeCount_, Gtk::PACK_SHRINK);
  header->pack_end(*cardListLabel(std::string(l10n->sArrastraParaReordenar()), kListMutedClass), Gtk::PACK_SHRINK);
  addPageHeader(*header);
  // What arrives from the store replaces a local order. If localOrder_ stayed set, shown() would
  // go on returning the old copy and hide later edits and deletions.
  methodsWatch_ = followInto(container_, watchPaymentMethodsProvider, methods_, [this] {
    localOrder_.reset();
    render();
  });
}

// The destructor body runs before the fields and the base page are torn down, so pending callbacks
// and coroutines lose their hold on the widget while it is still whole.
PaymentMethodsView::~PaymentMethodsView() { WidgetLiveness(*this).end(); }

// The one source for what is on screen. dropAt() starts from it too, so a second drag made before
// the first order is stored builds on the first. Without a value it gives an empty list.
std::vector<PaymentMethodModel> PaymentMethodsView::shown() const {
  if (localOrder_) return *localOrder_;
  return methods_.hasValue() ? listedPaymentMethods(methods_.value()) : std::vector<PaymentMethodModel>{};
}

// The methods as they stand: a reordering shows its order before the
// stored one comes back.
void PaymentMethodsView::render() {
  const auto l10n = currentL10n();
  // Loading and failure are settled first: shown() gives an empty list for both when there is no
  // local order, and the page would wrongly claim that no methods exist.
  if (methods_.isLoading()) return faces().showLoading();
  if (methods_.hasError()) return faces().showError(methods_.error());
  const std::vector<PaymentMethodModel> listed = shown();
  if (listed.empty()) return faces().showEmpty();
  const auto active = std::count_if(listed.begin(), listed.end(), [](const PaymentMethodModel& m) { return m.active; });
  count_->set_text(l10n->sArg0Metodos(static_cast<std::int64_t>(listed.size())));
  activeCount_->set_text(l10n->sActivecountActivos(active));
  clearChildren(list());
  // cards_ holds bare pointers to the widgets just cleared from the list, so it is emptied along
  // with them and refilled below in the order shown.
  cards_.clear();
  for (std::size_t i = 0; i < listed.size(); ++i) {
    // The index is baked into the card's drag handlers. That is why a new order rebuilds the cards
    // instead of moving them: a moved card would still report its old position.
    Gtk::Widget* card = makeCard(listed[i], i);
    cards_.push_back(card);
    list().pack_start(*card, Gtk::PACK_SHRINK);
  }
  list().show_all();
  renderSummary(listed);
  faces().showContent();
}

void PaymentMethodsView::renderSummary(const std::vector<PaymentMethodModel>& listed) {
  const auto l10n = currentL10n();
  const auto active = std::count_if(listed.begin(), listed.end(), [](const PaymentMethodModel& m) { return m.active; });
  Gtk::Box& summary = clearedSummary();
  addSummaryRow(summary, IconCodes::attachMoney, std::string(l10n->sMetodoDePago()), std::to_string(listed.size()),
                "payment-methods-summary-count");
  addSummaryRow(summary, IconCodes::checkCircle, std::string(l10n->sActivos()), std::to_string(active),
                "payment-methods-summary-active");
  // Paused is what remains after the active ones: five methods with three active give 2. The size
  // is cast to a signed type to match the signed result of count_if.
  addSummaryRow(summary, IconCodes::block, std::string(l10n->sPausados()),
                std::to_string(static_cast<long>(listed.size()) - active), "payment-methods-summary-paused");
  showSummary();
}

// Builds one card with its texts, menu and drag handle. The handlers copy the method, because the
// reference points into a list that is local to render() and gone by the time of a click.
Gtk::Widget* PaymentMethodsView::makeCard(const PaymentMethodModel& method, std::size_t position) {
  const auto l10n = currentL10n();
  Gtk::Box* line = nullptr;
  auto* card = clickableCard(
      "payment-method-" + method.id,
      [this, method] {
        // While drag_ is set, a click on the card belongs to the handle and opens no details.
        if (!drag_) showDetails(method);
      },
      line);
  line->pack_start(*methodCircle(method, 40), Gtk::PACK_SHRINK);
  Gtk::Widget* status = statusChip(method.active, "payment-method-status-" + method.id);
  Gtk::Box* texts =
      method.isBuiltIn
          ? cardTexts(method.displayLabel(),
                      {Gtk::make_managed<TarvexChip>(TarvexChip::Options{.label = std::string(l10n->sPredefinido())}),
                       status})
          : cardTexts(method.displayLabel(), {status});
  texts->pack_start(*cardListLabel(std::string(method.requiresEvidence ? l10n->sRequiereComprobante()
                                                                       : l10n->sNoRequiereComprobante()),
                                   kListMutedClass),
                    Gtk::PACK_SHRINK);
  line->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);

  std::vector<CardMenuItem> items;
  // A built-in method can be switched on and off but not edited or deleted, so its menu holds the
  // toggle alone.
  if (!method.isBuiltIn)
    items.push_back({"payment-method-edit-" + method.id, IconCodes::edit, std::string(l10n->commonEdit()),
                     [this, method] { showMethodDialog(method); }});
  // Icon and text name what the click will do, not the present state: an active method shows the
  // block icon.
  items.push_back({"payment-method-toggle-" + method.id, method.active ? IconCodes::block : IconCodes::checkCircle,
                   std::string(method.active ? l10n->sDesactivar() : l10n->sActivar()),
                   [this, method] { scope_.spawn(toggleActive(method)); }});
  if (!method.isBuiltIn)
    items.push_back({"payment-method-delete-" + method.id, IconCodes::deleteOutline, std::string(l10n->commonDelete()),
                     [this, method] { confirmDelete(method); }});
  line->pack_start(*cardMenu("payment-method-menu-" + method.id, method.displayLabel(), std::move(items)),
                   Gtk::PACK_SHRINK);
  // The handle: a drag starts from it at once, no long press.
  auto* handle = Gtk::make_managed<Gtk::EventBox>();
  handle->set_name("payment-method-handle-" + method.id);
  handle->set_tooltip_text(std::string(l10n->sArrastrarParaReordenar()));
  handle->add(*Gtk::make_managed<IconGlyph>(IconCodes::dragIndicator, 22));
  handle->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK);
  handle->signal_button_press_event().connect([this, position](GdkEventButton* event) {
    if (event->button != 1) return false;
    // The press only notes where it began. The card is not yet marked as dragged, so a press
    // without movement ends with no reorder.
    drag_ = HandleDrag{position, event->y, false};
    return true;
  });
  handle->signal_motion_notify_event().connect([this, position, card](GdkEventMotion* event) {
    if (!drag_ || drag_->from != position) return false;
    // Once set, moving stays set until the drag ends, so coming back to the starting point still
    // counts as a drag. Sideways movement is not measured.
    if (!drag_->moving && std::abs(event->y - drag_->startY) >= kHandleDragThreshold) {
      drag_->moving = true;
      card->get_style_context()->add_class("dragging");
    }
    return true;
  });
  handle->signal_button_release_event().connect([this, position, handle](GdkEventButton* event) {
    if (!drag_ || drag_->from != position || event->button != 1) return false;
    const bool moved = drag_->moving;
    // Measured before dropAt() is started, since its render() replaces the handle and the cards
    // that the measuring needs.
    const std::size_t to = dropPositionAt(*handle, event->y);
    // drag_ is cleared when the loop is next idle and not at once, so a card click that comes from
    // this same release still finds it set and opens no details.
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
  // The event's y is relative to the handle, so it is turned into list coordinates to compare with
  // the cards. If the two widgets cannot be related, the answer is the front of the list.
  if (!handle.translate_coordinates(list(), 0, static_cast<int>(std::lround(y)), listX, listY)) return 0;
  std::size_t position = 0;
  for (Gtk::Widget* card : cards_) {
    int cardX = 0;
    int cardY = 0;
    card->translate_coordinates(list(), 0, 0, cardX, cardY);
    // With three cards 100 high and no gaps, the middles lie at 50, 150 and 250. A pointer at 180
    // gives 2, one at 30 gives 0, and one at 260 gives 3, so the result runs from 0 to the number
    // of cards. A pointer exactly on a middle does not count that card.
    if (cardY + card->get_allocated_height() / 2 < listY) ++position;
  }
  return position;
}

// Shows the new order first and stores it afterwards, so the card does not jump back during the
// write. ordered is copied into localOrder_ because the write below takes the vector itself.
Task<void> PaymentMethodsView::dropAt(std::size_t from, std::size_t to) {
  std::vector<PaymentMethodModel> ordered = movedPaymentMethods(shown(), from, to);
  localOrder_ = ordered;
  render();
  WidgetLiveness liveness(*this);
  try {
    auto writing = reorderPaymentMethods(container_, std::move(ordered));
    co_await std::move(writing);
  } catch (...) {
    showStepFailure(liveness);
  }
}

// Takes the method by value: the coroutine outlives the click, and a render during the wait would
// destroy the copy held by the card's menu. The card changes when the store reports the update,
// not here.
Task<void> PaymentMethodsView::toggleActive(PaymentMethodModel method) {
  WidgetLiveness liveness(*this);
  try {
    // The update carries a full set of fields, so the unchanged ones are sent along with the
    // flipped flag. It sends the stored label, not displayLabel(), so that a display text never
    // ends up in storage.
    auto writing = updatePaymentMethod(container_, method.id,
                                       {.label = method.label, .iconCode = method.iconCode,
                                        .colorValue = method.colorValue, .requiresEvidence = method.requiresEvidence,
                                        .active = !method.active, .sortOrder = method.sortOrder});
    co_await std::move(writing);
  } catch (...) {
    showStepFailure(liveness);
  }
}

void PaymentMethodsView::showMethodDialog(std::optional<PaymentMethodModel> method) {
  const auto l10n = currentL10n();
  const bool editing = method.has_value();
  showFormDialog<PaymentMethodForm>(
      *this, std::string(editing ? l10n->sEditarMetodoDePago() : l10n->sNuevoMetodoDePago()),
      std::string(editing ? l10n->sModificaLosDatosDelMetodoDePago() : l10n->sDefineUnNuevoMetodoDePagoParaEl()),
      container_, method);
}

void PaymentMethodsView::showDetails(const PaymentMethodModel& method) {
  const auto l10n = currentL10n();
  std::function<void()> onEdit;
  // Left empty for a built-in method, which gives the dialog no edit action. The method is copied
  // because the action runs after this call has returned.
  if (!method.isBuiltIn) onEdit = [this, method] { showMethodDialog(method); };
  showDetailsDialog(
      *this, "payment-method-details", method.displayLabel(), std::string(l10n->sDetalleDelMetodoDePago()),
      [&](Gtk::Box& body) {
        auto* band = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
        band->pack_start(*methodCircle(method, 48), Gtk::PACK_SHRINK);
        band->pack_start(*cardListLabel(method.displayLabel(), kListTitleClass), Gtk::PACK_SHRINK);
        body.pack_start(*band, Gtk::PACK_SHRINK);
        DetailRows rows(body);
        rows.add(IconCodes::localOffer, "ID", *Gtk::make_managed<CopyableId>(method.id));
        rows.add(IconCodes::info, std::string(l10n->sNombre2()), *DetailRows::value(method.displayLabel(), {}));
        rows.add(IconCodes::checkCircle, std::string(l10n->productStatus()), *statusChip(method.active));
        rows.add(IconCodes::lock, std::string(l10n->sTipo()),
                 method.isBuiltIn
                     ? *static_cast<Gtk::Widget*>(Gtk::make_managed<TarvexChip>(
                           TarvexChip::Options{.label = std::string(l10n->sPredefinido()), .icon = IconCodes::lock}))
                     : *static_cast<Gtk::Widget*>(DetailRows::value(std::string(l10n->sPersonalizado()), {})));
        rows.add(method.requiresEvidence ? IconCodes::receiptLong : IconCodes::receipt,
                 std::string(l10n->sComprobante()),
                 *DetailRows::value(std::string(method.requiresEvidence ? l10n->sRequerido() : l10n->sNoRequerido()),
                                    {}));
      },
      std::move(onEdit));
}

void PaymentMethodsView::confirmDelete(const PaymentMethodModel& method) {
  // The deletion captures the container's address and the id instead of the view or the method
  // reference, so it does not depend on a card that a render may have replaced. The container must
  // still exist when it runs.
  ProviderContainer* owner = &container_;
  const std::string id = method.id;
  confirmDeletion(*this, scope_, std::string(currentL10n()->sEliminarMetodoDePago()),
                  currentL10n()->sEliminarArg0LasVentasExistentesMantendranSuMetodo(method.displayLabel()),
                  [owner, id] { return deletePaymentMethod(*owner, id); });
}

}  // namespace tarvex
