// SPDX-License-Identifier: MIT
#include "features/suppliers/suppliers_view.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/separator.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/utils/uuid.h"
#include "features/common/dialogs/deletion_confirmation.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/entry_text_source.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/common/forms/form_dialog.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/layout/card_list_parts.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/common/theme/component_css.h"
#include "presentation/filters/report_date_range.h"
#include "presentation/forms/dirty_tracker.h"
#include "presentation/forms/form_group.h"
#include "presentation/forms/form_validators.h"
#include "presentation/forms/validation_messages.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/purchases/purchases_filter.h"
#include "presentation/suppliers/suppliers_state.h"
#include "repositories/suppliers/supplier_repository_provider.h"

namespace tarvex {
namespace {

// Shows suppliers as searchable cards beside a purchase summary, and opens the dialogs that show,
// create, edit and delete one. Two subscriptions feed the page: search results land in suppliers_
// and purchases in purchases_, and either one redraws the summary from both. Writes go through the
// supplier repository, and neither the form nor the delete touches the list itself. Dialogs and
// menus can outlive the data or the page they came from, so their handlers hold copies and check
// that the page still stands.
const ComponentCss suppliersCss("suppliers_view", R"(
.supplier-avatar { background-color: @primary_container; color: @on_primary_container; border-radius: 20px; min-width: 40px; min-height: 40px; font-weight: 700; }
.suppliers-summary-heading { color: @text_primary; font-weight: 700; font-size: 12px; }
)");

// Form body for both creating and editing: an empty supplier_ means create. Its controls hold the
// typed text, submit() checks it and save() stores it, while saving_ ties the footer's look to the
// write in flight.
class SupplierForm : public Gtk::Box {
 public:
  SupplierForm(ProviderContainer& container, std::optional<Supplier> supplier, DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), container_(container), supplier_(std::move(supplier)),
        dialog_(std::move(dialog)) {
    set_name("supplier-form");
    const auto l10n = currentL10n();
    form_ = std::make_shared<FormGroup>();
    // Makes one control, registers it in the form under its key and packs its input. The key also
    // names the widget, so "phone" gives "supplier-form-phone".
    auto field = [&](const char* key, std::string_view label, const std::optional<std::string>& start, int lines,
                     Gtk::InputPurpose purpose, std::vector<FormValidator<std::string>> validators = {}) {
      auto control = std::make_shared<FormControl<std::string>>(start.value_or(""), std::move(validators));
      form_->add(key, control);
      auto* input = Gtk::make_managed<TarvexTextInput>(
          control, TarvexTextInputOptions{.name = std::string("supplier-form-") + key, .label = std::string(label), .lines = lines});
      // entry() can be null, and then the input keeps its default purpose.
      if (input->entry() != nullptr) input->entry()->set_input_purpose(purpose);
      pack_start(*input, Gtk::PACK_SHRINK);
      return control;
    };
    // Only the name gets a validator of its own; submit() checks the values as a whole through
    // supplierFormError().
    name_ = field("name", l10n->sNombre(), supplier_ ? std::optional(supplier_->name) : std::nullopt, 1,
                  Gtk::INPUT_PURPOSE_FREE_FORM, {Validators::maxLength()});
    contact_ = field("contact", l10n->sContacto(), supplier_ ? supplier_->contact : std::nullopt, 1,
                     Gtk::INPUT_PURPOSE_NAME);
    phone_ = field("phone", l10n->sTelefono(), supplier_ ? supplier_->phone : std::nullopt, 1, Gtk::INPUT_PURPOSE_PHONE);
    email_ = field("email", l10n->sEmail(), supplier_ ? supplier_->email : std::nullopt, 1, Gtk::INPUT_PURPOSE_EMAIL);
    address_ = field("address", l10n->sDireccion(), supplier_ ? supplier_->address : std::nullopt, 1,
                     Gtk::INPUT_PURPOSE_FREE_FORM);
    notes_ = field("notes", l10n->sNotas(), supplier_ ? supplier_->notes : std::nullopt, 2, Gtk::INPUT_PURPOSE_FREE_FORM);
    // Made after the last field, when the form already holds the six controls with their starting
    // values.
    tracker_ = DirtyTracker::forForm(form_);
    // Not packed into the form: showSupplierDialog() hands it to the dialog. The box itself stays
    // the same for the form's whole life and only its children are replaced, so the reference from
    // footer() remains good.
    footer_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    renderFooter();
  }

  Gtk::Widget& footer() { return *footer_; }
  std::shared_ptr<DirtyTracker> tracker() const { return tracker_; }

 private:
  // Rebuilds the buttons from supplier_ and saving_. Nothing watches saving_, so a change to it
  // shows only after another call.
  void renderFooter() {
    clearChildren(*footer_);
    const auto l10n = currentL10n();
    const bool editing = supplier_.has_value();
    footer_->pack_start(
        *makeDialogFooter({cancelDialogAction([dialog = dialog_] { dialog.close(); }, "supplier-form-cancel"),
                           TarvexDialogAction{.label = std::string(editing ? l10n->commonSave() : l10n->commonCreate()),
                                              .onPressed = [this] { submit(); },
                                              .kind = TarvexDialogActionKind::primary,
                                              .icon = editing ? IconCodes::save : IconCodes::add,
                                              .loading = saving_,
                                              .disabled = saving_,
                                              .name = "supplier-form-save"}}),
        Gtk::PACK_SHRINK);
    footer_->show_all();
  }

  // Reads the fields, stops at a validation error, and otherwise marks the form as saving before
  // it starts the write.
  void submit() {
    // One write at a time: a second press while saving stores nothing more.
    if (saving_) return;
    // A control's value is optional; a missing one counts as empty text.
    auto text = [](const std::shared_ptr<FormControl<std::string>>& control) { return control->value().value_or(""); };
    // Filled by position, so the order here must follow the order of SupplierFormValues.
    const SupplierFormValues values{text(name_), text(contact_), text(phone_), text(email_), text(address_), text(notes_)};
    // On an error nothing has changed yet: saving_ is still false, so the user can correct the
    // text and press again.
    if (const auto error = supplierFormError(*currentL10n(), values)) {
      showTarvexSnackbar(*this, *error, SnackbarVariant::error);
      return;
    }
    // Set before the write is spawned, so the guard above already holds while the footer still
    // shows its old, enabled button.
    saving_ = true;
    // This runs inside the save button's own press, and renderFooter() removes that button.
    // Waiting for idle lets the press finish first, and whileAlive drops the redraw if the form
    // has gone by then.
    Glib::signal_idle().connect_once(whileAlive(*this, [this] { renderFooter(); }));
    scope_.spawn(save(supplierOfForm(values, supplier_, generateUuid(), DateTime::now())));
  }

  // Takes the supplier by value, since the coroutine goes on after submit() has returned. A
  // refused command is turned into an exception, so it takes the same path as one that was thrown.
  Task<void> save(Supplier supplier) {
    // Taken before the first wait, while the form surely exists; afterwards it tells whether
    // members may still be touched.
    WidgetLiveness liveness(*this);
    try {
      auto repository = container_.read(supplierRepositoryProvider);
      // Only one branch runs, so the supplier is moved once.
      auto writing = supplier_ ? repository->update(std::move(supplier)) : repository->create(std::move(supplier));
      const CommandResult result = co_await std::move(writing);
      if (!result.success) {
        throw std::runtime_error(result.errorMessage.value_or(std::string(currentL10n()->errorUnexpected())));
      }
      if (liveness.mounted() != nullptr) {
        // Reset comes before the close, so the form no longer counts as changed when the dialog
        // goes. saving_ stays true on success, which keeps a late press from storing the supplier
        // twice.
        tracker_->reset();
        dialog_.close(true);
      }
      co_return;
    } catch (const OperationCancelled&) {
      // Must be caught ahead of the general handler: a cancelled save passes on without touching
      // the footer or the flag.
      throw;
    } catch (...) {
      // The typed text is still in the controls, so enabling the button again is enough for
      // another try.
      if (liveness.alive()) {
        saving_ = false;
        renderFooter();
      }
      throw;  // the central error reporter shows it
    }
  }

  ProviderContainer& container_;
  // Empty while creating; when set, it also picks the save label and icon and the repository's
  // update.
  std::optional<Supplier> supplier_;
  DialogHandle<bool> dialog_;
  std::shared_ptr<FormGroup> form_;
  std::shared_ptr<FormControl<std::string>> name_, contact_, phone_, email_, address_, notes_;
  std::shared_ptr<DirtyTracker> tracker_;
  Gtk::Box* footer_ = nullptr;
  bool saving_ = false;
  // Declared last and so destroyed first, before the members that a running save() uses.
  AsyncScope scope_;
};

// The two builders capture this function's locals by reference, so they have to run before it
// returns. What must last until a click is copied into the handler instead.
void showSupplierDetails(Gtk::Widget& context, ProviderContainer& container, const Supplier& supplier) {
  const auto l10n = currentL10n();
  // Follows the page behind the dialog, because the edit form opens on that page once the details
  // are closed.
  WidgetLiveness screen(context);
  ProviderContainer* owner = &container;
  auto ignored = showResponsiveDialog<bool>(
      context, supplier.name,
      [&](const DialogHandle<bool>&) -> Gtk::Widget* {
        auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
        body->set_name("supplier-details");
        auto* band = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
        band->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::localShipping, 28), Gtk::PACK_SHRINK);
        band->pack_start(*cardListLabel(supplier.name, kListTitleClass), Gtk::PACK_EXPAND_WIDGET);
        body->pack_start(*band, Gtk::PACK_SHRINK);
        DetailRows rows(*body);
        auto row = [&rows](int icon, std::string_view label, const std::string& value) {
          rows.add(icon, std::string(label), *DetailRows::value(value, {}));
        };
        // Optional fields without a value get no row: a supplier with only a phone shows two rows,
        // the phone and the date it was added.
        if (supplier.contact) row(IconCodes::person, l10n->sContacto(), *supplier.contact);
        if (supplier.phone) row(IconCodes::smartphone, l10n->sTelefono(), *supplier.phone);
        if (supplier.email) row(IconCodes::mail, l10n->sEmail(), *supplier.email);
        if (supplier.address) row(IconCodes::place, l10n->sDireccion(), *supplier.address);
        if (supplier.notes) row(IconCodes::notes, l10n->sNotas(), *supplier.notes);
        row(IconCodes::dateRange, l10n->sProveedorDesde(), formatShortDate(supplier.createdAt));
        return body;
      },
      std::string(l10n->sDetalleDelProveedor()),
      [&](const DialogHandle<bool>& dialog) -> Gtk::Widget* {
        // The reference may point into a list that is replaced while the dialog is open, so the
        // edit handler carries its own copy.
        const Supplier shown = supplier;
        return detailsEditFooter("supplier-details-edit", [dialog, screen, owner, shown] {
          // Closes the details first and opens the form from idle, after this click has been
          // handled. The page is looked up only then, and if it has gone no form opens.
          dialog.close();
          Glib::signal_idle().connect_once([screen, owner, shown] {
            if (Gtk::Widget* at = screen.mounted()) showSupplierDialog(*at, *owner, shown);
          });
        });
      },
      DialogSize::small);
}

// A coroutine that takes the id by value, as a reference could dangle across the wait. The
// container is only referred to and must outlive the delete.
Task<void> deleteSupplier(ProviderContainer& container, std::string id) {
  auto removing = container.read(supplierRepositoryProvider)->deleteById(std::move(id));
  co_await std::move(removing);
}

}  // namespace

void showSupplierDialog(Gtk::Widget& context, ProviderContainer& container, std::optional<Supplier> supplier) {
  const auto l10n = currentL10n();
  const std::string title(supplier ? l10n->sEditarProveedor() : l10n->sNuevoProveedor());
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    // Moves the supplier into the form, so this builder can serve a single call.
    auto* body = Gtk::make_managed<SupplierForm>(container, std::move(supplier), handle);
    return makeGuardedFormDialog(*body, body->tracker(), &body->footer(), title, std::nullopt);
  });
}

// The base class is built before container_ is set, so the search handler captures the parameter's
// address. onCreate may use container_ because it runs on a later click.
SuppliersView::SuppliersView(ProviderContainer& container)
    : CardListPage(Options{
          .name = "suppliers",
          .facesName = "suppliers-content",
          .errorTitle = std::string(currentL10n()->sErrorAlCargarProveedores()),
          .empty = {.icon = IconCodes::localShipping,
                    .title = std::string(currentL10n()->sNoHayProveedoresRegistrados()),
                    .message = std::string(currentL10n()->sAgregaTuPrimerProveedorParaGestionarCompras())},
          .createIcon = IconCodes::localShipping,
          .createLabel = std::string(currentL10n()->sNuevoProveedor()),
          .createName = "suppliers_create",
          .onCreate = [this] { showSupplierDialog(*this, container_, std::nullopt); },
          .header = listSearchEntry("suppliers-search", std::string(currentL10n()->sBuscarProveedores()),
                                    [owner = &container](const std::string& text) {
                                      // Typing only changes the query; the list follows when the
                                      // search provider reports its result to the subscription
                                      // below.
                                      owner->read(suppliersSearchQueryProvider.notifier())->set(text);
                                    })}),
      container_(container) {
  // The callback draws from suppliers_ and not from an argument. render() turns each supplier into
  // a card and calls renderSummary() for a loaded list.
  subscriptions_ += followInto(container_, suppliersSearchProvider, suppliers_, [this] {
    render(suppliers_, [this](const Supplier& supplier) { return makeCard(supplier); },
           [this](const std::vector<Supplier>&) { renderSummary(); });
  });
  subscriptions_ += container_.listen(
      purchasesStreamProvider,
      [this](const AsyncValue<std::vector<Purchase>>& purchases) {
        // A failing or reloading stream keeps the summary at its last list.
        if (!purchases.hasValue()) return;
        // Kept as a plain list, so the summary can be redrawn when only the suppliers change.
        purchases_ = purchases.value();
        renderSummary();
      },
      {}, true);
}

// Ends the page's liveness while its members still exist, so guarded callbacks that arrive late
// find it gone.
SuppliersView::~SuppliersView() { WidgetLiveness(*this).end(); }

// Called from both subscriptions, in whichever order they report, so it must cope with either list
// still being empty.
void SuppliersView::renderSummary() {
  const auto l10n = currentL10n();
  const std::vector<Supplier> none;
  // Until the suppliers have loaded, an empty list stands in for them and the figures come from
  // the purchases alone.
  const SuppliersSummary figures = summarizeSuppliers(suppliers_.hasValue() ? suppliers_.value() : none, purchases_);
  // Starts from an emptied box; otherwise each redraw would add its rows below the old ones.
  Gtk::Box& summary = clearedSummary();
  addSummaryRow(summary, IconCodes::localShipping, std::string(l10n->sProveedores()), std::to_string(figures.suppliers),
                "suppliers-summary-count");
  addSummaryRow(summary, IconCodes::shoppingCart, std::string(l10n->sCompras()), std::to_string(figures.purchases),
                "suppliers-summary-purchases");
  summary.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  addSummaryRow(summary, IconCodes::attachMoney, std::string(l10n->sTotal()),
                "$" + CurrencyFormatter::formatPrice(figures.total), "suppliers-summary-total");
  // Without a ranking the heading is left out too, so it never stands above nothing.
  if (!figures.top.empty()) {
    summary.pack_start(*cardListLabel(std::string(l10n->sProveedores()), "suppliers-summary-heading"), Gtk::PACK_SHRINK);
    // Numbers the rows from zero by rank, not by supplier: three entries become "suppliers-top-0"
    // to "suppliers-top-2".
    int place = 0;
    for (const SupplierRanking& ranking : figures.top)
      addSummaryRow(summary, IconCodes::localShipping, ranking.name, supplierRankingValue(ranking),
                    "suppliers-top-" + std::to_string(place++));
  }
  showSummary();
}

// Lays out avatar, name and menu button in a row and wraps the row in a button that opens the
// details. The handlers copy the supplier, because the reference is good only during this call.
Gtk::Widget* SuppliersView::makeCard(const Supplier& supplier) {
  const auto l10n = currentL10n();
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  card->get_style_context()->add_class("list-card");
  auto* avatar = Gtk::make_managed<Gtk::Label>(supplierInitial(supplier.name));
  avatar->set_name("supplier-" + supplier.id + "-avatar");
  avatar->get_style_context()->add_class("supplier-avatar");
  card->pack_start(*avatar, Gtk::PACK_SHRINK);
  auto* name = cardListLabel(supplier.name, kListTitleClass);
  // A long name is cut with an ellipsis and so leaves the menu button its room.
  name->set_ellipsize(Pango::ELLIPSIZE_END);
  card->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
  auto* menu = Gtk::make_managed<Gtk::Button>();
  menu->add(*Gtk::make_managed<IconGlyph>(IconCodes::apps, 20));
  menu->set_relief(Gtk::RELIEF_NONE);
  menu->set_name("supplier-" + supplier.id + "-menu");
  menu->set_tooltip_text(std::string(l10n->sAcciones()));
  menu->set_valign(Gtk::ALIGN_CENTER);
  menu->signal_clicked().connect([this, supplier, menu] {
    // Owned here and freed once it closes.
    auto* popup = new Gtk::Menu();
    // GTK hides a menu before it activates the chosen item. Deleting it right here would take the
    // item away before its action ran, so the delete waits for idle.
    popup->signal_hide().connect([popup] { Glib::signal_idle().connect_once([popup] { delete popup; }); });
    auto* edit = Gtk::make_managed<Gtk::MenuItem>(std::string(currentL10n()->commonEdit()));
    edit->set_name("supplier-menu-edit");
    // The menu is a popup of its own and the page may go while it is open; whileAlive then turns
    // the choice into nothing.
    edit->signal_activate().connect(whileAlive(*this, [this, supplier] { showSupplierDialog(*this, container_, supplier); }));
    auto* remove = Gtk::make_managed<Gtk::MenuItem>(std::string(currentL10n()->commonDelete()));
    remove->set_name("supplier-menu-delete");
    remove->signal_activate().connect(whileAlive(*this, [this, supplier] { confirmDelete(supplier); }));
    popup->append(*edit);
    popup->append(*remove);
    popup->attach_to_widget(*menu);
    popup->show_all();
    // Puts the menu's top left corner at the button's bottom left, so it drops down below the
    // button.
    popup->popup_at_widget(menu, Gdk::GRAVITY_SOUTH_WEST, Gdk::GRAVITY_NORTH_WEST, nullptr);
  });
  card->pack_start(*menu, Gtk::PACK_SHRINK);
  auto* tappable = Gtk::make_managed<Gtk::Button>();
  tappable->set_name("supplier-" + supplier.id);
  tappable->set_relief(Gtk::RELIEF_NONE);
  card->set_hexpand(true);
  card->set_halign(Gtk::ALIGN_FILL);
  tappable->set_halign(Gtk::ALIGN_FILL);
  tappable->add(*card);
  tappable->signal_clicked().connect([this, supplier] { showSupplierDetails(*this, container_, supplier); });
  return tappable;
}

// Hands the confirmation a task maker that holds only the container's address and the id, so it
// depends on neither the page nor the card's supplier.
void SuppliersView::confirmDelete(const Supplier& supplier) {
  const auto l10n = currentL10n();
  ProviderContainer* owner = &container_;
  const std::string id = supplier.id;
  confirmDeletion(
      *this, scope_, std::string(l10n->sEliminarProveedor()), l10n->sEliminarAName(supplier.name),
      [owner, id] { return deleteSupplier(*owner, id); }, IconCodes::deleteOutline);
}

}  // namespace tarvex
