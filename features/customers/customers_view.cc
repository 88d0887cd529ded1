// SPDX-License-Identifier: MIT
#include "features/customers/customers_view.h"

#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/utils/trim.h"
#include "features/common/currency/currency_text.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/dialogs/deletion_confirmation.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/common/forms/form_dialog.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/follow_into.h"
#include "features/common/kit/step_failure.h"
#include "features/common/layout/card_list_parts.h"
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

// Draws the customers screen: a searchable list of cards, a summary above sales figures, and
// dialogs to create, edit, inspect and delete a customer. Two watches feed it: a change in the
// listed customers redraws cards and summary together, while new sales are stored in sales_ and
// redraw only the summary. The form copies its controls and the chosen discount kind into a draft,
// checks that draft, and only then hands it to saveCustomer. Dialog callbacks keep their own
// copies of the customer data, because the list can be replaced while a dialog is open.
const ComponentCss customersCss("customers", R"(
.customer-initial { color: @primary; background-color: alpha(@primary, 0.12); border-radius: 20px; min-width: 40px; min-height: 40px; font-weight: 700; }
.customer-band { background-color: alpha(@primary, 0.06); border-radius: 12px; padding: 12px; }
.customer-band-icon { color: @primary; background-color: alpha(@primary, 0.15); border-radius: 20px; min-width: 40px; min-height: 40px; }
.customers-small-title { color: @text_primary; font-weight: 700; font-size: 12px; }
)");

// Matches the stored word exactly. A missing value and an unknown word both give nullopt, so
// either one is treated as having no discount.
std::optional<CustomerDiscountKind> discountKindOf(const std::optional<std::string>& stored) {
  if (stored == "percentage") return CustomerDiscountKind::percentage;
  if (stored == "fixed") return CustomerDiscountKind::fixed;
  return std::nullopt;
}

// Text controls need a string to start from, so a missing value and a stored empty one look the
// same in the form.
std::string customerOptionalText(const std::optional<std::string>& value) { return value.value_or(""); }

// Serves both creating and editing: an empty existing_ means a new customer. The discount kind
// lives in kind_, outside the form group, so its changes have to be reported to the tracker by
// hand. tracker_ and footer_ come from FormDialogParts.
class CustomerForm : public Gtk::Box, public FormDialogParts {
 public:
  // The body must read existing_, since the parameter existing has already been moved from.
  CustomerForm(ProviderContainer& container, std::optional<Customer> existing, DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
        container_(container),
        existing_(std::move(existing)),
        dialog_(std::move(dialog)) {
    set_name("customer-form");
    const auto l10n = currentL10n();
    // Set before the discount validator and the value field are built, as both depend on it.
    kind_ = existing_ ? discountKindOf(existing_->defaultDiscountType) : std::nullopt;
    const auto control = [](std::string start) { return std::make_shared<FormControl<std::string>>(std::move(start)); };
    name_ = control(existing_ ? existing_->name : std::string());
    phone_ = control(existing_ ? customerOptionalText(existing_->phone) : std::string());
    email_ = control(existing_ ? customerOptionalText(existing_->email) : std::string());
    address_ = control(existing_ ? customerOptionalText(existing_->address) : std::string());
    notes_ = control(existing_ ? customerOptionalText(existing_->notes) : std::string());
    discount_ = control(existing_ ? discountFieldStart(existing_->defaultDiscountValue) : std::string());
    // The localizations are looked up at each validation instead of being captured, so the message
    // uses the language current at that moment.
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
    // Built once the group holds all six controls. The kind selector is not among them.
    tracker_ = DirtyTracker::forForm(form_);

    // Packs each input as it is made, so the order of the calls below is the order on screen. The
    // input is returned so that a caller can adjust its entry.
    const auto field = [this](std::shared_ptr<FormControl<std::string>> each, const char* name, std::string_view label,
                              int lines = 1, bool focus = false) {
      auto* input = Gtk::make_managed<TarvexTextInput>(
          std::move(each),
          TarvexTextInputOptions{.name = name, .label = std::string(label), .lines = lines, .autofocus = focus});
      pack_start(*input, Gtk::PACK_SHRINK);
      return input;
    };
    // Only a new customer starts with the focus on the name.
    field(name_, "customer-form-name", l10n->sNombre(), 1, !existing_);
    field(phone_, "customer-form-phone", l10n->sTelefono())->entry()->set_input_purpose(Gtk::INPUT_PURPOSE_PHONE);
    field(email_, "customer-form-email", l10n->sEmail())->entry()->set_input_purpose(Gtk::INPUT_PURPOSE_EMAIL);
    field(address_, "customer-form-address", l10n->sDireccion());
    field(notes_, "customer-form-notes", l10n->sNotas(), 2);

    auto* discount = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    auto* kindBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    kindBox->pack_start(*cardListLabel(std::string(l10n->sTipoDeDescuento()), kListMutedClass), Gtk::PACK_SHRINK);
    auto* kinds = Gtk::make_managed<Gtk::ComboBoxText>();
    kinds->set_name("customer-form-discount-kind");
    // The ids are the same words discountKindOf accepts, with the empty id for no discount.
    kinds->append("", std::string(l10n->sSinDescuento()));
    kinds->append("percentage", std::string(l10n->sPorcentaje()));
    kinds->append("fixed", std::string(l10n->sMontoFijo()));
    // Selected before the changed handler is connected, so showing the stored kind does not mark
    // the form as edited.
    kinds->set_active_id(!kind_ ? "" : *kind_ == CustomerDiscountKind::percentage ? "percentage" : "fixed");
    setAccessibleName(*kinds, std::string(l10n->sTipoDeDescuento()));
    kindBox->pack_start(*kinds, Gtk::PACK_SHRINK);
    discount->pack_start(*kindBox, Gtk::PACK_SHRINK);
    valueHolder_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    discount->pack_start(*valueHolder_, Gtk::PACK_SHRINK);
    pack_start(*discount, Gtk::PACK_SHRINK);
    // kind_ changes first because the validator and showValueField both read it. An empty id, or
    // any id other than the two known ones, clears the kind.
    kinds->signal_changed().connect([this, kinds] {
      const std::string id = kinds->get_active_id();
      kind_ = id == "percentage" ? std::optional(CustomerDiscountKind::percentage)
              : id == "fixed"    ? std::optional(CustomerDiscountKind::fixed)
                                 : std::nullopt;
      tracker_->mark();
      setDiscountValidator();
      showValueField();
    });
    // Seeded before listening, so the first edit is compared with the starting text and not with
    // an empty one.
    lastDiscount_ = discount_->value().value_or("");
    // Filters each edit of the discount against the last accepted text. If the filter turns "12x"
    // into "12", lastDiscount_ becomes "12" at once, while the control is corrected from an idle
    // callback, after the current change notification has finished. whileAlive covers the form
    // being closed before that callback runs.
    discountFilter_ = discount_->changes().listen([this](const FormControlChange& change) {
      if (change != FormControlChange::value) return;
      const std::string next = discount_->value().value_or("");
      const NumberInputText filtered = filterNumberInput(lastDiscount_, next, next.size(), 12);
      lastDiscount_ = filtered.text;
      if (filtered.text != next)
        Glib::signal_idle().connect_once(whileAlive(*this, [this, text = filtered.text] { discount_->setValue(text); }));
    });
    // Builds the field at once for a customer that already has a kind; otherwise the holder starts
    // empty.
    showValueField();

    // The click handler cannot await, so save() is spawned into the form's own scope.
    footer_ = makeFormFooter("customer-form", existing_.has_value(), dialog_, [this] { scope_.spawn(save()); });
  }

 private:
  // The validator reads kind_ when it runs, not when it is installed. Without a kind it reports no
  // error, so text left in the hidden field cannot make the form invalid.
  void setDiscountValidator() {
    discount_->setValidators({[this](const std::optional<std::string>& value) -> std::optional<std::string> {
      if (!kind_) return std::nullopt;
      return discountFieldError(*currentL10n(), *kind_, value.value_or(""));
    }});
  }

  // The value field while a kind is chosen; hidden, it keeps its text.
  void showValueField() {
    const auto l10n = currentL10n();
    // Emptied first, so going from percentage to fixed replaces the input instead of adding a
    // second one. With no kind the holder stays empty.
    clearChildren(*valueHolder_);
    if (!kind_) return;
    auto* input = Gtk::make_managed<TarvexTextInput>(
        discount_, TarvexTextInputOptions{.name = "customer-form-discount",
                                          .label = std::string(*kind_ == CustomerDiscountKind::percentage
                                                                   ? l10n->sPorcentajeSimbolo()
                                                                   : l10n->sMontoFijo())});
    input->entry()->set_input_purpose(Gtk::INPUT_PURPOSE_NUMBER);
    valueHolder_->pack_start(*input, Gtk::PACK_SHRINK);
    // GTK widgets start hidden, and this also runs after the dialog is on screen, so the new input
    // must be shown explicitly.
    valueHolder_->show_all();
  }

  // Takes a snapshot of the form, stops if it has errors, and otherwise leaves saving and closing
  // to saveThenClose. A second press while saving_ is set does nothing.
  Task<void> save() {
    if (saving_) co_return;
    // Counts fields the user never visited as touched too, such as a name left empty.
    form_->markAllAsTouched();
    // discountText is passed even when kind_ is empty, so the draft can carry leftover text from
    // the hidden field; the kind tells whether a discount was chosen.
    CustomerDraft draft{.name = name_->value().value_or(""),
                        .phone = phone_->value().value_or(""),
                        .email = email_->value().value_or(""),
                        .address = address_->value().value_or(""),
                        .notes = notes_->value().value_or(""),
                        .discountKind = kind_,
                        .discountText = discount_->value().value_or("")};
    // The messages stand under their fields; nothing is written.
    if (customerDraftErrors(*currentL10n(), draft).any()) co_return;
    // Refused too: the dialog stays open with what was typed.
    auto saving = saveThenClose(
        *this, [this, draft]() mutable { return saveCustomer(container_, existing_, std::move(draft)); }, tracker_,
        dialog_, saving_);
    // The save callback owns its copy of the draft and moves it out, so it is good for one call
    // only.
    co_await std::move(saving);
  }

  ProviderContainer& container_;
  std::optional<Customer> existing_;
  DialogHandle<bool> dialog_;
  // Empty means no discount.
  std::optional<CustomerDiscountKind> kind_;
  // Shared with the form group and the inputs, so the discount text outlasts the input that shows
  // it.
  std::shared_ptr<FormControl<std::string>> name_, phone_, email_, address_, notes_, discount_;
  std::shared_ptr<FormGroup> form_;
  Subscription discountFilter_;
  // The last discount text the filter accepted, which the next edit is compared with.
  std::string lastDiscount_;
  Gtk::Box* valueHolder_ = nullptr;
  bool saving_ = false;
  // Declared last and so destroyed first, while the members that save() uses still exist.
  AsyncScope scope_;
};

}  // namespace

namespace {

// The search over the names: it starts empty with each screen, and the held
// text follows it.
Gtk::Entry* customersSearchField(ProviderContainer& container) {
  // This runs while the base class is being constructed, before the view starts listening, so an
  // old query is cleared before the first list is requested.
  container.read(customersSearchQueryProvider.notifier())->set("");
  // The callback outlives this call and keeps a plain pointer, so the container must outlive the
  // entry.
  ProviderContainer* owner = &container;
  return listSearchEntry("customers-search", std::string(currentL10n()->sBuscarClientes()),
                         [owner](const std::string& text) { owner->read(customersSearchQueryProvider.notifier())->set(text); });
}

}  // namespace

// The header is built from the container parameter because container_ is not yet initialized at
// that point. onCreate captures this early but is meant for later clicks.
CustomersView::CustomersView(ProviderContainer& container)
    : CardListPage(Options{.name = "customers",
                           .errorTitle = std::string(currentL10n()->sErrorAlCargarClientes()),
                           .empty = {.icon = IconCodes::groups,
                                     .title = std::string(currentL10n()->sNoHayClientesRegistrados()),
                                     .message = std::string(currentL10n()->sAgregaTuPrimerClienteParaEmpezar())},
                           .createIcon = IconCodes::personAdd,
                           .createLabel = std::string(currentL10n()->sNuevoCliente()),
                           .createName = "customers_create",
                           .onCreate = [this] { showCustomerDialog(std::nullopt); },
                           .header = customersSearchField(container)}),
      container_(container) {
  subscriptions_ += container_.listen(
      customerSalesStreamProvider,
      [this](const AsyncValue<std::vector<Sale>>& sales) {
        // The last figures stay while the sales reload or after they failed.
        if (!sales.hasValue()) return;
        sales_ = sales.value();
        // If the sales arrive before the customers they are only stored; the first render of the
        // list then draws the summary with them.
        if (customers_.hasValue()) renderSummary(customers_.value());
      },
      {}, true);
  // The summary is given the same customers as the cards, so its figures cover the list on show.
  subscriptions_ += followInto(container_, customersSearchProvider, customers_, [this] {
    render(customers_, [this](const Customer& customer) { return makeCard(customer); },
           [this](const std::vector<Customer>& listed) { renderSummary(listed); });
  });
}

// Ends liveness in the destructor body, before the members and the base class are torn down.
CustomersView::~CustomersView() { WidgetLiveness(*this).end(); }

// Recomputes everything from the given customers and the latest sales_. The summary box is cleared
// first, so repeated calls do not stack rows.
void CustomersView::renderSummary(const std::vector<Customer>& listed) {
  const auto l10n = currentL10n();
  const CustomerSalesSummary figures = customerSalesSummary(listed, sales_);
  Gtk::Box& summary = clearedSummary();
  addSummaryRow(summary, IconCodes::groups, std::string(l10n->sClientes()), std::to_string(figures.customers),
                "customers-summary-count");
  addSummaryRow(summary, IconCodes::shoppingBag, std::string(l10n->sVentas()), std::to_string(figures.sales),
                "customers-summary-sales");
  summary.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  addSummaryRow(summary, IconCodes::attachMoney, std::string(l10n->sTotal()),
                "$" + CurrencyFormatter::formatPrice(figures.total), "customers-summary-total");
  if (!figures.top.empty()) {
    summary.pack_start(*cardListLabel(std::string(l10n->sClientes()), "customers-small-title"), Gtk::PACK_SHRINK);
    // Incremented before use, so the rows are named from "customers-top-1" on. A customer with
    // three sales shows the total followed by " (3)".
    int place = 0;
    for (const CustomerTotal& best : figures.top)
      addSummaryRow(summary, IconCodes::person, best.name,
                    "$" + CurrencyFormatter::formatPrice(best.total) + " (" + std::to_string(best.sales) + ")",
                    "customers-top-" + std::to_string(++place));
  }
  showSummary();
}

Gtk::Widget* CustomersView::makeCard(const Customer& customer) {
  const auto l10n = currentL10n();
  Gtk::Box* line = nullptr;
  // clickableCard fills in line, which is null until then. The handlers copy the customer, since
  // the list this reference points into may be replaced by a later update.
  auto* card = clickableCard("customer-" + customer.id, [this, customer] { showDetails(customer); }, line);
  auto* initial = cardListLabel(customerInitial(customer.name), "customer-initial");
  initial->set_xalign(0.5);
  initial->set_valign(Gtk::ALIGN_CENTER);
  line->pack_start(*initial, Gtk::PACK_SHRINK);
  auto* name = cardListLabel(customer.name, kListTitleClass);
  // The name takes the spare width and is cut with an ellipsis, which leaves room for the menu
  // beside a long name.
  name->set_ellipsize(Pango::ELLIPSIZE_END);
  line->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
  line->pack_start(*cardMenu("customer-menu-" + customer.id, customer.name,
                             {{"customer-edit-" + customer.id, IconCodes::edit, std::string(l10n->commonEdit()),
                               [this, customer] { showCustomerDialog(customer); }},
                              {"customer-delete-" + customer.id, IconCodes::deleteOutline,
                               std::string(l10n->commonDelete()),
                               [this, customer] { confirmDelete(customer.id, customer.name); }}}),
                   Gtk::PACK_SHRINK);
  return card;
}

// Without a customer the dialog creates one; with one it edits it. The create button, the card
// menu and the details dialog all come through here.
void CustomersView::showCustomerDialog(std::optional<Customer> customer) {
  const auto l10n = currentL10n();
  showFormDialog<CustomerForm>(*this, std::string(customer ? l10n->sEditarCliente() : l10n->sNuevoCliente()),
                               std::string(), container_, customer);
}

void CustomersView::showDetails(const Customer& customer) {
  const auto l10n = currentL10n();
  ProviderContainer& container = container_;
  showDetailsDialog(
      *this, "customer-details", customer.name, std::string(l10n->sDetalleDelCliente()),
      [&](Gtk::Box& body) {
        auto* band = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
        band->get_style_context()->add_class("customer-band");
        auto* icon = Gtk::make_managed<IconGlyph>(IconCodes::person, 22);
        icon->get_style_context()->add_class("customer-band-icon");
        band->pack_start(*icon, Gtk::PACK_SHRINK);
        band->pack_start(*cardListLabel(customer.name, kListTitleClass), Gtk::PACK_SHRINK);
        body.pack_start(*band, Gtk::PACK_SHRINK);
        DetailRows rows(body);
        auto value = &DetailRows::value;
        // A missing value gets no row, but a stored empty string still does.
        if (customer.phone)
          rows.add(IconCodes::phone, std::string(l10n->sTelefono()), *value(*customer.phone, "customer-details-phone"));
        if (customer.email)
          rows.add(IconCodes::email, std::string(l10n->sEmail()), *value(*customer.email, "customer-details-email"));
        if (customer.address)
          rows.add(IconCodes::place, std::string(l10n->sDireccion()),
                   *value(*customer.address, "customer-details-address"));
        if (customer.notes)
          rows.add(IconCodes::notes, std::string(l10n->sNotas()), *value(*customer.notes, "customer-details-notes"));
        // Needs both a known kind and a value above zero: "percentage" with 0 shows no discount
        // row.
        if (const auto kind = discountKindOf(customer.defaultDiscountType); kind && customer.defaultDiscountValue > 0) {
          if (*kind == CustomerDiscountKind::percentage)
            rows.add(IconCodes::discount, std::string(l10n->sDescuento()),
                     *value(discountFieldStart(customer.defaultDiscountValue) + "%", "customer-details-discount"));
          else
            rows.add(IconCodes::discount, std::string(l10n->sDescuento()),
                     *Gtk::make_managed<CurrencyText>(container, customer.defaultDiscountValue,
                                                      CurrencyText::Options{.prefix = "$"}));
        }
        // Keeps the first ten characters of the formatted date and time, which relies on the date
        // coming first and filling exactly those ten.
        rows.add(IconCodes::calendarToday, std::string(l10n->sClienteDesde()),
                 *value(formatTurnDateTime(customer.createdAt).substr(0, 10), "customer-details-since"));
      },
      [this, customer] { showCustomerDialog(customer); });
}

// The name only words the question; deletion goes by id. The callback copies the id because it
// runs after this call, when the reference may no longer be valid.
void CustomersView::confirmDelete(const std::string& id, const std::string& name) {
  ProviderContainer* owner = &container_;
  confirmDeletion(*this, scope_, std::string(currentL10n()->sEliminarCliente()), currentL10n()->sEliminarAName(name),
                  [owner, id] { return deleteCustomer(*owner, id); }, IconCodes::deleteOutline);
}

}  // namespace tarvex
