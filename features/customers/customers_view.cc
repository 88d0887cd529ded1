// SPDX-License-Identifier: MIT
#include "features/customers/customers_view.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/overlay.h>
#include <gtkmm/popover.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/utils/trim.h"
#include "features/common/currency/currency_text.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/dialogs/deletion_confirmation.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/common/forms/unsaved_changes_guard.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/buttons.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "presentation/customers/customers_state.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/formatting/tarvex_validators.h"
#include "presentation/forms/dirty_tracker.h"
#include "presentation/forms/form_group.h"
#include "presentation/forms/number_input_rules.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/pos/cart_panel_rules.h"
#include "presentation/working_turns_history/turn_details_format.h"

namespace tarvex {
namespace {

const ComponentCss customersCss("customers", R"(
.customer-card { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 12px; padding: 10px 12px; }
.customer-title { color: @text_primary; font-weight: 600; }
.customer-muted { color: @text_secondary; }
.customer-initial { color: @primary; background-color: alpha(@primary, 0.12); border-radius: 20px; min-width: 40px; min-height: 40px; font-weight: 700; }
.customer-band { background-color: alpha(@primary, 0.06); border-radius: 12px; padding: 12px; }
.customer-band-icon { color: @primary; background-color: alpha(@primary, 0.15); border-radius: 20px; min-width: 40px; min-height: 40px; }
.customers-summary { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 12px; padding: 16px; }
.customers-summary-title { color: @text_primary; font-weight: 700; }
.customers-small-title { color: @text_primary; font-weight: 700; font-size: 12px; }
.customer-detail-icon { background-color: @surface_container_high; border-radius: 6px; padding: 4px; }
)");

constexpr int kCustomersWideFrom = 1024;

Gtk::Label* customerLabel(const std::string& text, const char* cssClass, const std::string& name = {}) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  if (cssClass != nullptr) label->get_style_context()->add_class(cssClass);
  if (!name.empty()) label->set_name(name);
  return label;
}

std::optional<CustomerDiscountKind> discountKindOf(const std::optional<std::string>& stored) {
  if (stored == "percentage") return CustomerDiscountKind::percentage;
  if (stored == "fixed") return CustomerDiscountKind::fixed;
  return std::nullopt;
}

std::string customerOptionalText(const std::optional<std::string>& value) { return value.value_or(""); }

class CustomerForm : public Gtk::Box {
 public:
  CustomerForm(ProviderContainer& container, std::optional<Customer> existing, DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
        container_(container),
        existing_(std::move(existing)),
        dialog_(std::move(dialog)) {
    set_name("customer-form");
    const auto l10n = currentL10n();
    kind_ = existing_ ? discountKindOf(existing_->defaultDiscountType) : std::nullopt;
    const auto control = [](std::string start) { return std::make_shared<FormControl<std::string>>(std::move(start)); };
    name_ = control(existing_ ? existing_->name : std::string());
    phone_ = control(existing_ ? customerOptionalText(existing_->phone) : std::string());
    email_ = control(existing_ ? customerOptionalText(existing_->email) : std::string());
    address_ = control(existing_ ? customerOptionalText(existing_->address) : std::string());
    notes_ = control(existing_ ? customerOptionalText(existing_->notes) : std::string());
    discount_ = control(existing_ ? discountFieldStart(existing_->defaultDiscountValue) : std::string());
    name_->setValidators({[](const std::optional<std::string>& value) {
      return TarvexValidators::required(value, currentL10n()->sElNombreEsObligatorio());
    }});
    email_->setValidators({[](const std::optional<std::string>& value) {
      return TarvexValidators::email(*currentL10n(), value);
    }});
    setDiscountValidator();
    form_ = std::make_shared<FormGroup>();
    form_->add("name", name_);
    form_->add("phone", phone_);
    form_->add("email", email_);
    form_->add("address", address_);
    form_->add("notes", notes_);
    form_->add("discount", discount_);
    tracker_ = DirtyTracker::forForm(form_);

    const auto field = [this](std::shared_ptr<FormControl<std::string>> each, const char* name, std::string_view label,
                              int lines = 1, bool focus = false) {
      auto* input = Gtk::make_managed<TarvexTextInput>(
          std::move(each),
          TarvexTextInputOptions{.name = name, .label = std::string(label), .lines = lines, .autofocus = focus});
      pack_start(*input, Gtk::PACK_SHRINK);
      return input;
    };
    field(name_, "customer-form-name", l10n->sNombre(), 1, !existing_);
    field(phone_, "customer-form-phone", l10n->sTelefono())->entry()->set_input_purpose(Gtk::INPUT_PURPOSE_PHONE);
    field(email_, "customer-form-email", l10n->sEmail())->entry()->set_input_purpose(Gtk::INPUT_PURPOSE_EMAIL);
    field(address_, "customer-form-address", l10n->sDireccion());
    field(notes_, "customer-form-notes", l10n->sNotas(), 2);

    auto* discount = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    auto* kindBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    kindBox->pack_start(*customerLabel(std::string(l10n->sTipoDeDescuento()), "customer-muted"), Gtk::PACK_SHRINK);
    auto* kinds = Gtk::make_managed<Gtk::ComboBoxText>();
    kinds->set_name("customer-form-discount-kind");
    kinds->append("", std::string(l10n->sSinDescuento()));
    kinds->append("percentage", std::string(l10n->sPorcentaje()));
    kinds->append("fixed", std::string(l10n->sMontoFijo()));
    kinds->set_active_id(!kind_ ? "" : *kind_ == CustomerDiscountKind::percentage ? "percentage" : "fixed");
    setAccessibleName(*kinds, std::string(l10n->sTipoDeDescuento()));
    kindBox->pack_start(*kinds, Gtk::PACK_SHRINK);
    discount->pack_start(*kindBox, Gtk::PACK_SHRINK);
    valueHolder_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    discount->pack_start(*valueHolder_, Gtk::PACK_SHRINK);
    pack_start(*discount, Gtk::PACK_SHRINK);
    kinds->signal_changed().connect([this, kinds] {
      const std::string id = kinds->get_active_id();
      kind_ = id == "percentage" ? std::optional(CustomerDiscountKind::percentage)
              : id == "fixed"    ? std::optional(CustomerDiscountKind::fixed)
                                 : std::nullopt;
      tracker_->mark();
      setDiscountValidator();
      showValueField();
    });
    lastDiscount_ = discount_->value().value_or("");
    discountFilter_ = discount_->changes().listen([this](const FormControlChange& change) {
      if (change != FormControlChange::value) return;
      const std::string next = discount_->value().value_or("");
      const NumberInputText filtered = filterNumberInput(lastDiscount_, next, next.size(), 12);
      lastDiscount_ = filtered.text;
      if (filtered.text != next)
        Glib::signal_idle().connect_once(whileAlive(*this, [this, text = filtered.text] { discount_->setValue(text); }));
    });
    showValueField();

    footer_ = makeDialogFooter(
        {cancelDialogAction([dialog = dialog_] { dialog.close(); }, "customer-form-cancel"),
         TarvexDialogAction{.label = std::string(existing_ ? l10n->commonSave() : l10n->commonCreate()),
                            .onPressed = [this] { scope_.spawn(save()); },
                            .kind = TarvexDialogActionKind::primary,
                            .icon = existing_ ? IconCodes::save : IconCodes::add,
                            .name = "customer-form-save"}});
  }

  Gtk::Widget* footer() { return footer_; }
  std::shared_ptr<DirtyTracker> tracker() const { return tracker_; }

 private:
  void setDiscountValidator() {
    discount_->setValidators({[this](const std::optional<std::string>& value) -> std::optional<std::string> {
      if (!kind_) return std::nullopt;
      return discountFieldError(*currentL10n(), *kind_, value.value_or(""));
    }});
  }

  // The value field while a kind is chosen; hidden, it keeps its text.
  void showValueField() {
    const auto l10n = currentL10n();
    clearChildren(*valueHolder_);
    if (!kind_) return;
    auto* input = Gtk::make_managed<TarvexTextInput>(
        discount_, TarvexTextInputOptions{.name = "customer-form-discount",
                                          .label = std::string(*kind_ == CustomerDiscountKind::percentage
                                                                   ? l10n->sPorcentajeSimbolo()
                                                                   : l10n->sMontoFijo())});
    input->entry()->set_input_purpose(Gtk::INPUT_PURPOSE_NUMBER);
    valueHolder_->pack_start(*input, Gtk::PACK_SHRINK);
    valueHolder_->show_all();
  }

  Task<void> save() {
    if (saving_) co_return;
    form_->markAllAsTouched();
    CustomerDraft draft{.name = name_->value().value_or(""),
                        .phone = phone_->value().value_or(""),
                        .email = email_->value().value_or(""),
                        .address = address_->value().value_or(""),
                        .notes = notes_->value().value_or(""),
                        .discountKind = kind_,
                        .discountText = discount_->value().value_or("")};
    // The messages stand under their fields; nothing is written.
    if (customerDraftErrors(*currentL10n(), draft).any()) co_return;
    saving_ = true;
    WidgetLiveness liveness(*this);
    try {
      auto writing = saveCustomer(container_, existing_, std::move(draft));
      co_await std::move(writing);
      if (liveness.mounted() != nullptr) {
        tracker_->reset();
        dialog_.close(true);
      }
    } catch (const OperationCancelled&) {
      throw;
    } catch (...) {
      // A refused command too: the dialog stays open with what was typed.
      if (Gtk::Widget* mounted = liveness.mounted()) showCaughtErrorSnackbar(*mounted, std::current_exception());
    }
    if (liveness.mounted() != nullptr) saving_ = false;
  }

  ProviderContainer& container_;
  std::optional<Customer> existing_;
  DialogHandle<bool> dialog_;
  std::optional<CustomerDiscountKind> kind_;
  std::shared_ptr<FormControl<std::string>> name_, phone_, email_, address_, notes_, discount_;
  std::shared_ptr<FormGroup> form_;
  std::shared_ptr<DirtyTracker> tracker_;
  Subscription discountFilter_;
  std::string lastDiscount_;
  Gtk::Box* valueHolder_ = nullptr;
  Gtk::Widget* footer_ = nullptr;
  bool saving_ = false;
  AsyncScope scope_;
};

}  // namespace

CustomersView::CustomersView(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container) {
  set_name("customers");
  const auto l10n = currentL10n();
  // The field starts empty with each screen; the held text follows it.
  container_.read(customersSearchQueryProvider.notifier())->set("");
  search_ = Gtk::make_managed<Gtk::Entry>();
  search_->set_name("customers-search");
  search_->set_placeholder_text(std::string(l10n->sBuscarClientes()));
  search_->set_icon_from_icon_name("edit-find-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  search_->set_icon_tooltip_text(std::string(l10n->commonClearSearch()), Gtk::ENTRY_ICON_SECONDARY);
  setAccessibleName(*search_, std::string(l10n->sBuscarClientes()));
  search_->set_margin_start(16);
  search_->set_margin_end(16);
  search_->set_margin_top(16);
  ProviderContainer* owner = &container_;
  search_->signal_changed().connect([this, owner] {
    const std::string text = search_->get_text();
    search_->set_icon_from_icon_name(text.empty() ? "" : "edit-clear-symbolic", Gtk::ENTRY_ICON_SECONDARY);
    owner->read(customersSearchQueryProvider.notifier())->set(text);
  });
  search_->signal_icon_release().connect([this](Gtk::EntryIconPosition position, const GdkEventButton*) {
    if (position == Gtk::ENTRY_ICON_SECONDARY) search_->set_text("");
  });
  pack_start(*search_, Gtk::PACK_SHRINK);

  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  page->set_margin_start(16);
  page->set_margin_end(16);
  page->set_margin_top(12);
  page->set_margin_bottom(96);
  content_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  content_->set_valign(Gtk::ALIGN_START);
  list_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  list_->set_name("customers-list");
  list_->set_hexpand(true);
  list_->set_valign(Gtk::ALIGN_START);
  summary_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  summary_->set_name("customers-summary");
  summary_->get_style_context()->add_class("customers-summary");
  summary_->set_valign(Gtk::ALIGN_START);
  content_->pack_start(*summary_, Gtk::PACK_SHRINK);
  content_->pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  page->pack_start(*content_, Gtk::PACK_SHRINK);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(*page);
  auto* empty = Gtk::make_managed<EmptyState>(
      EmptyState::Options{.icon = IconCodes::groups,
                          .title = std::string(l10n->sNoHayClientesRegistrados()),
                          .message = std::string(l10n->sAgregaTuPrimerClienteParaEmpezar())});
  faces_ = Gtk::make_managed<AsyncContent>(
      *scroller, AsyncContent::Options{.name = "customers", .errorTitle = std::string(l10n->sErrorAlCargarClientes()),
                                       .empty = empty});
  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  overlay->add(*faces_);
  auto* create = Gtk::make_managed<ResponsiveFloatingButton>(IconCodes::personAdd, std::string(l10n->sNuevoCliente()),
                                                             [this] { showCustomerDialog(std::nullopt); });
  create->set_name("customers_create");
  create->set_halign(Gtk::ALIGN_END);
  create->set_valign(Gtk::ALIGN_END);
  create->set_margin_end(16);
  create->set_margin_bottom(16);
  overlay->add_overlay(*create);
  pack_start(*overlay, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  faces_->showLoading();
  subscriptions_ += container_.listen(
      customerSalesStreamProvider,
      [this](const AsyncValue<std::vector<Sale>>& sales) {
        // The last figures stay while the sales reload or after they failed.
        if (!sales.hasValue()) return;
        sales_ = sales.value();
        if (customers_.hasValue()) renderSummary(customers_.value());
      },
      {}, true);
  subscriptions_ += container_.listen(
      customersSearchProvider,
      [this](const AsyncValue<std::vector<Customer>>& customers) {
        customers_ = customers;
        render();
      },
      {}, true);
}

CustomersView::~CustomersView() { WidgetLiveness(*this).end(); }

void CustomersView::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const bool wide = allocation.get_width() >= kCustomersWideFrom;
  if (wide_ == wide) return;
  wide_ = wide;
  Glib::signal_idle().connect_once(whileAlive(*this, [this, wide] {
    content_->set_orientation(wide ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL);
    content_->reorder_child(*summary_, wide ? 1 : 0);
    summary_->set_size_request(wide ? 300 : -1, -1);
  }));
}

void CustomersView::render() {
  if (customers_.isLoading() && !customers_.hasValue()) return faces_->showLoading();
  if (customers_.hasError()) return faces_->showError(customers_.error());
  const std::vector<Customer>& listed = customers_.value();
  if (listed.empty()) return faces_->showEmpty();
  clearChildren(*list_);
  for (const Customer& customer : listed) list_->pack_start(*makeCard(customer), Gtk::PACK_SHRINK);
  list_->show_all();
  renderSummary(listed);
  faces_->showContent();
}

void CustomersView::renderSummary(const std::vector<Customer>& listed) {
  const auto l10n = currentL10n();
  const CustomerSalesSummary summary = customerSalesSummary(listed, sales_);
  clearChildren(*summary_);
  summary_->pack_start(*customerLabel(std::string(l10n->sResumen()), "customers-summary-title"), Gtk::PACK_SHRINK);
  auto row = [this](int icon, const std::string& label, const std::string& value, const std::string& name) {
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* glyph = Gtk::make_managed<IconGlyph>(icon, 18);
    glyph->get_style_context()->add_class("customer-muted");
    line->pack_start(*glyph, Gtk::PACK_SHRINK);
    auto* title = customerLabel(label, "customer-muted");
    title->set_ellipsize(Pango::ELLIPSIZE_END);
    line->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
    auto* text = customerLabel(value, "customer-title", name);
    text->set_xalign(1);
    line->pack_start(*text, Gtk::PACK_SHRINK);
    summary_->pack_start(*line, Gtk::PACK_SHRINK);
  };
  row(IconCodes::groups, std::string(l10n->sClientes()), std::to_string(summary.customers), "customers-summary-count");
  row(IconCodes::shoppingBag, std::string(l10n->sVentas()), std::to_string(summary.sales), "customers-summary-sales");
  summary_->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  row(IconCodes::attachMoney, std::string(l10n->sTotal()), "$" + CurrencyFormatter::formatPrice(summary.total),
      "customers-summary-total");
  if (!summary.top.empty()) {
    summary_->pack_start(*customerLabel(std::string(l10n->sClientes()), "customers-small-title"), Gtk::PACK_SHRINK);
    int place = 0;
    for (const CustomerTotal& best : summary.top)
      row(IconCodes::person, best.name,
          "$" + CurrencyFormatter::formatPrice(best.total) + " (" + std::to_string(best.sales) + ")",
          "customers-top-" + std::to_string(++place));
  }
  summary_->show_all();
}

Gtk::Widget* CustomersView::makeCard(const Customer& customer) {
  const auto l10n = currentL10n();
  auto* card = Gtk::make_managed<Gtk::EventBox>();
  card->set_name("customer-" + customer.id);
  card->get_style_context()->add_class("customer-card");
  card->signal_button_release_event().connect([this, customer](GdkEventButton* event) {
    if (event->button != 1) return false;
    showDetails(customer);
    return true;
  });
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  card->add(*line);
  auto* initial = customerLabel(customerInitial(customer.name), "customer-initial");
  initial->set_xalign(0.5);
  initial->set_valign(Gtk::ALIGN_CENTER);
  line->pack_start(*initial, Gtk::PACK_SHRINK);
  auto* name = customerLabel(customer.name, "customer-title");
  name->set_ellipsize(Pango::ELLIPSIZE_END);
  line->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);

  auto* menu = Gtk::make_managed<Gtk::MenuButton>();
  menu->set_name("customer-menu-" + customer.id);
  menu->set_relief(Gtk::RELIEF_NONE);
  menu->set_valign(Gtk::ALIGN_CENTER);
  setAccessibleName(*menu, customer.name);
  auto* popover = Gtk::make_managed<Gtk::Popover>(*menu);
  auto* items = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto item = [&](const std::string& itemName, int icon, std::string_view label, std::function<void()> action) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_name(itemName);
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
  item("customer-edit-" + customer.id, IconCodes::edit, l10n->commonEdit(),
       [this, customer] { showCustomerDialog(customer); });
  item("customer-delete-" + customer.id, IconCodes::deleteOutline, l10n->commonDelete(),
       [this, customer] { confirmDelete(customer.id, customer.name); });
  items->show_all();
  popover->add(*items);
  menu->set_popover(*popover);
  line->pack_start(*menu, Gtk::PACK_SHRINK);
  return card;
}

void CustomersView::showCustomerDialog(std::optional<Customer> customer) {
  const auto l10n = currentL10n();
  const bool editing = customer.has_value();
  ProviderContainer& container = container_;
  auto ignored = showTarvexDialog<bool>(*this, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<CustomerForm>(container, customer, handle);
    std::weak_ptr<DirtyTracker> tracker = body->tracker();
    auto* guard = Gtk::make_managed<UnsavedChangesGuard>(
        [tracker] {
          auto held = tracker.lock();
          return held && held->isDirty();
        },
        *body);
    return makeResponsiveDialog(std::string(editing ? l10n->sEditarCliente() : l10n->sNuevoCliente()), std::string(),
                                *guard, body->footer(), DialogSize::large, true);
  });
}

void CustomersView::showDetails(const Customer& customer) {
  const auto l10n = currentL10n();
  ProviderContainer& container = container_;
  auto ignored = showTarvexDialog<bool>(*this, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
    body->set_name("customer-details");
    auto* band = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    band->get_style_context()->add_class("customer-band");
    auto* icon = Gtk::make_managed<IconGlyph>(IconCodes::person, 22);
    icon->get_style_context()->add_class("customer-band-icon");
    band->pack_start(*icon, Gtk::PACK_SHRINK);
    band->pack_start(*customerLabel(customer.name, "customer-title"), Gtk::PACK_SHRINK);
    body->pack_start(*band, Gtk::PACK_SHRINK);
    bool first = true;
    auto row = [body, &first](int glyph, std::string_view label, Gtk::Widget& value) {
      if (!first) body->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
      first = false;
      auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* iconGlyph = Gtk::make_managed<IconGlyph>(glyph, 16);
      iconGlyph->get_style_context()->add_class("customer-detail-icon");
      line->pack_start(*iconGlyph, Gtk::PACK_SHRINK);
      line->pack_start(*customerLabel(std::string(label), "customer-muted"), Gtk::PACK_SHRINK);
      value.set_halign(Gtk::ALIGN_END);
      line->pack_start(value, Gtk::PACK_EXPAND_WIDGET);
      body->pack_start(*line, Gtk::PACK_SHRINK);
    };
    auto value = [](const std::string& text, const std::string& name) {
      auto* label = customerLabel(text, "customer-title", name);
      label->set_xalign(1);
      label->set_line_wrap(true);
      return label;
    };
    if (customer.phone) row(IconCodes::phone, l10n->sTelefono(), *value(*customer.phone, "customer-details-phone"));
    if (customer.email) row(IconCodes::email, l10n->sEmail(), *value(*customer.email, "customer-details-email"));
    if (customer.address) row(IconCodes::place, l10n->sDireccion(), *value(*customer.address, "customer-details-address"));
    if (customer.notes) row(IconCodes::notes, l10n->sNotas(), *value(*customer.notes, "customer-details-notes"));
    if (const auto kind = discountKindOf(customer.defaultDiscountType); kind && customer.defaultDiscountValue > 0) {
      if (*kind == CustomerDiscountKind::percentage)
        row(IconCodes::discount, l10n->sDescuento(),
            *value(discountFieldStart(customer.defaultDiscountValue) + "%", "customer-details-discount"));
      else
        row(IconCodes::discount, l10n->sDescuento(),
            *Gtk::make_managed<CurrencyText>(container, customer.defaultDiscountValue, CurrencyText::Options{.prefix = "$"}));
    }
    row(IconCodes::calendarToday, l10n->sClienteDesde(),
        *value(formatTurnDateTime(customer.createdAt).substr(0, 10), "customer-details-since"));
    Gtk::Widget* footer = makeDialogFooter({TarvexDialogAction{.label = std::string(l10n->commonEdit()),
                                                               .onPressed =
                                                                   [this, handle, customer] {
                                                                     handle.close();
                                                                     showCustomerDialog(customer);
                                                                   },
                                                               .kind = TarvexDialogActionKind::primary,
                                                               .icon = IconCodes::edit,
                                                               .name = "customer-details-edit"}});
    return makeResponsiveDialog(customer.name, std::string(l10n->sDetalleDelCliente()), *body, footer,
                                DialogSize::small, true);
  });
}

void CustomersView::confirmDelete(const std::string& id, const std::string& name) {
  const auto l10n = currentL10n();
  ProviderContainer* owner = &container_;
  showBinaryDialog(
      *this, BinaryDialogOptions{
                 .title = std::string(l10n->sEliminarCliente()),
                 .message = l10n->sEliminarAName(name),
                 .onNegative = [](const DialogHandle<bool>& dialog) { dialog.close(); },
                 .onPositive =
                     [this, owner, id](const DialogHandle<bool>& dialog) {
                       scope_.spawn(deleteThenClose(*this, [owner, id] { return deleteCustomer(*owner, id); }, dialog));
                     },
                 .isDestructive = true,
                 .positiveButton = std::string(l10n->commonDelete()),
                 .positiveIcon = IconCodes::deleteOutline});
}

}  // namespace tarvex
