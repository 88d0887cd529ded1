// SPDX-License-Identifier: MIT
#include "features/transactions/sale_edit_dialog.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include "core/async/cancellation.h"
#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/refusal.h"
#include "core/providers/provider_container.h"
#include "core/streams/subscription.h"
#include "core/utils/uuid.h"
#include "data/enums/enum_support.h"
#include "data/providers/auth_provider.h"
#include "features/common/dialogs/dialog_footer.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/kit/step_failure.h"
#include "features/common/forms/unsaved_changes_guard.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/layout/buttons.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/common/theme/component_css.h"
#include "features/common/inventory/inventory_item_search_field.h"
#include "presentation/forms/reason_field.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/transactions/sale_edit_form.h"
#include "presentation/transactions/transactions.h"
#include "repositories/payment_methods/payment_method_providers.h"
#include "repositories/products/product_repository_provider.h"
#include "repositories/sales/sales_repository_provider.h"

namespace tarvex {
namespace {

// Lets the user correct one sale in a dialog. SaleEditBody listens to the payment methods and
// spawns load(), which reads the lines, the lock and the products in turn, creates form_ and has
// build() make the widgets. After that the signal handlers write into form_ and call changed(),
// which redraws from it, so form_ holds the edit and the widgets mirror it. submit() turns form_
// into a request, awaits editSale and closes the dialog on success. Until load() has succeeded
// form_ is empty and the editing widgets are null.
const ComponentCss saleEditDialogCss("sale_edit_dialog", R"(
box.sale-edit-notice { border-radius: 8px; padding: 8px 12px; background-color: alpha(@primary, 0.08); }
.sale-edit-heading { font-family: "Poppins"; font-size: 14px; font-weight: 700; color: @on_surface; }
box.sale-edit-line { padding: 6px 8px; border-radius: 6px; }
box.sale-edit-line.shaded, .sale-edit-shaded { background-color: @surface_container_low; }
.sale-edit-line-name { font-family: "Poppins"; font-size: 13px; font-weight: 600; color: @on_surface; }
.sale-edit-muted { font-family: "Poppins"; font-size: 12px; color: @on_surface_variant; }
.sale-edit-strike { text-decoration-line: line-through; color: @on_surface_variant; font-size: 12px; }
.sale-edit-bold { font-weight: 700; }
.sale-edit-remove { color: @error; }
)");

// An xalign of 0 puts the text at the left, 0.5 in the middle and 1 at the right, which the
// amounts use to line up.
Gtk::Label* saleEditText(const std::string& text, const char* cssClass, float xalign = 0) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->get_style_context()->add_class(cssClass);
  label->set_xalign(xalign);
  return label;
}

// The label is given three times because the placeholder vanishes once there is text, while the
// tooltip and the accessible name stay. The text is set before a caller can connect to the entry,
// so filling it does not count as an edit.
Gtk::Entry* saleEditEntry(const std::string& name, const std::string& label, const std::string& text) {
  auto* entry = Gtk::make_managed<Gtk::Entry>();
  entry->set_name(name);
  entry->set_placeholder_text(label);
  entry->set_tooltip_text(label);
  setAccessibleName(*entry, label);
  entry->set_text(text);
  return entry;
}

// Loads the sale, then edits it in a SaleEditForm; every edit re-renders
// what it changes and re-decides Save.
class SaleEditBody : public Gtk::Box {
 public:
  SaleEditBody(ProviderContainer& container, TransactionItem item, DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container), item_(std::move(item)),
        dialog_(std::move(dialog)) {
    set_name("sale-edit");
    editor_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    // The dialog grows with its content up to the 520 pixels set below, and only then scrolls.
    scroller->set_propagate_natural_height(true);
    scroller->set_max_content_height(520);
    scroller->add(*editor_);
    content_ = Gtk::make_managed<AsyncContent>(*scroller, AsyncContent::Options{.name = "sale-edit-content",
                                                                              .errorTitle = std::string(
                                                                                  currentL10n()->errorUnexpected())});
    pack_start(*content_, Gtk::PACK_EXPAND_WIDGET);
    footer_ = Gtk::make_managed<TarvexDialogFooter>(actions());
    content_->showLoading();
    // Methods can arrive before the sale has loaded; they are then just kept, and build() fills
    // the combo itself. load() creates form_ and runs build() with no suspension between, so a set
    // form_ here means method_ exists too.
    methodsSubscription_ = container_.listen(
        watchPaymentMethodsProvider,
        [this](const AsyncValue<std::vector<PaymentMethodModel>>& methods) {
          // Without a value, as while loading, the list becomes empty rather than keeping the
          // earlier methods.
          methods_ = methods.hasValue() ? methods.value() : std::vector<PaymentMethodModel>{};
          if (form_) fillMethods();
        },
        {}, true);
    scope_.spawn(load());
    show_all();
  }

  // A destructor's body runs before the members are destroyed, so liveness ends while they are
  // still whole.
  ~SaleEditBody() override { WidgetLiveness(*this).end(); }

  // Not packed into this box: show() hands it to the dialog separately, so it stays outside the
  // scrolled content.
  Gtk::Widget& footer() { return *footer_; }
  // False until the sale has loaded, so closing during loading counts as having nothing to lose.
  bool isDirty() const { return form_ && form_->hasChanges(); }

 private:
  // Describes both buttons afresh from the current state, so each change to form_ or saving_ needs
  // a refreshFooter() to become visible. Testing form_ first in the disabled flag lets this run
  // before the sale is loaded, with Save greyed out.
  std::vector<TarvexDialogAction> actions() {
    const auto l10n = currentL10n();
    return {cancelDialogAction([dialog = dialog_] { dialog.close(); }, "sale-edit-cancel"),
            TarvexDialogAction{.label = std::string(l10n->commonSave()),
                               .onPressed = [this] { scope_.spawn(submit()); },
                               .kind = TarvexDialogActionKind::primary,
                               .icon = IconCodes::save,
                               .loading = saving_,
                               .disabled = !form_ || !form_->canSave(saving_),
                               .name = "sale-edit-save"}};
  }

  void refreshFooter() { footer_->setActions(actions()); }

  Task<void> load() {
    // Has to be taken before the first co_await, as the dialog may be closed while a read is
    // pending.
    const WidgetLiveness liveness(*this);
    try {
      auto sales = container_.read(salesRepositoryProvider);
      auto readingLines = sales->getSaleItems(item_.sale.id);
      std::vector<SaleItem> lines = co_await std::move(readingLines);
      auto readingLock = sales->saleLinesLocked(item_.sale.id);
      const bool locked = co_await std::move(readingLock);
      auto readingProducts = container_.read(productRepositoryProvider)->getAll();
      const std::vector<Product> products = co_await std::move(readingProducts);
      // Nothing below suspends, so this one check holds for the rest of the block.
      if (!liveness.alive()) co_return;
      for (const Product& product : products) {
        products_.push_back(ProductViewModel::fromEntity(product, false));
      }
      // The order matters: the form is made from the filled products_, build() dereferences the
      // form, and refreshFooter() can enable Save only once the form exists.
      form_.emplace(item_, lines, products_, locked);
      build();
      content_->showContent();
      refreshFooter();
    } catch (const OperationCancelled&) {
      // Passed on so that a cancelled load is not displayed as an error.
      throw;
    } catch (...) {
      if (liveness.alive()) content_->showError(std::current_exception());
    }
  }

  // Runs once, with form_ already set. Entries and the discount type get their starting values
  // before their handlers are connected, so building the editor writes nothing back into the form.
  void build() {
    const auto l10n = currentL10n();
    // A sale without lines gets no notice, even when its lines can't be edited.
    if (!form_->linesEditable() && !form_->lines().empty()) {
      auto* notice = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      notice->set_name("sale-edit-lock");
      notice->get_style_context()->add_class("sale-edit-notice");
      notice->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::info, 18), Gtk::PACK_SHRINK);
      const std::string why = form_->linesLock() == SaleLinesLock::returns
                                  ? std::string(l10n->sNoSePuedeEliminarUnaVentaConDevoluciones())
                                  : Refusal(RefusalKind::saleLinesLocked).message(*l10n);
      auto* text = saleEditText(why, "sale-edit-muted");
      text->set_line_wrap(true);
      notice->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
      editor_->pack_start(*notice, Gtk::PACK_SHRINK);
    }
    editor_->pack_start(*saleEditText(std::string(l10n->sArticulos()), "sale-edit-heading"), Gtk::PACK_SHRINK);
    // Kept in a box of its own so that renderLines() can empty and refill it without touching the
    // rest of the editor.
    lines_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    editor_->pack_start(*lines_, Gtk::PACK_SHRINK);
    renderLines();
    if (form_->linesEditable()) {
      std::vector<InventoryItemViewModel> items(products_.begin(), products_.end());
      auto* search = Gtk::make_managed<InventoryItemSearchField>(
          std::move(items), InventoryItemSearchFieldOptions{
                                .name = "sale-edit-add",
                                .label = std::string(l10n->sAgregarProducto()),
                                .hint = std::string(l10n->sEscribeParaBuscar()),
                                .onSelected = [this](const InventoryItemViewModel& picked) {
                                  // The search field's item type can hold other kinds, and
                                  // anything but a product is ignored.
                                  const auto* product = std::get_if<ProductViewModel>(&picked);
                                  if (product == nullptr) return;
                                  form_->addProduct(*product);
                                  // Can redraw at once, unlike the row buttons, because the search
                                  // field lies outside lines_ and survives the rebuild.
                                  changed(true);
                                }});
      editor_->pack_start(*search, Gtk::PACK_SHRINK);
    }
    editor_->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    auto* totals = Gtk::make_managed<Gtk::Grid>();
    totals->set_row_spacing(4);
    totals->set_column_spacing(12);
    // Captions go in column 0 and values in column 2. Column 1 stays free for the struck-through
    // earlier total, which is attached in row 3 beside the new one.
    auto totalRow = [&](int row, std::string_view label, const char* name, bool shaded) {
      auto* caption = saleEditText(std::string(label), "sale-edit-muted");
      caption->set_hexpand(true);
      auto* value = saleEditText("", "sale-edit-muted", 1);
      value->set_name(name);
      if (shaded) {
        caption->get_style_context()->add_class("sale-edit-shaded");
        value->get_style_context()->add_class("sale-edit-shaded");
      }
      totals->attach(*caption, 0, row);
      totals->attach(*value, 2, row);
      return value;
    };
    subtotal_ = totalRow(0, l10n->sSubtotal(), "sale-edit-subtotal", false);
    discount_ = totalRow(1, l10n->sDescuento(), "sale-edit-discount-total", true);
    tax_ = totalRow(2, l10n->sImpuesto(), "sale-edit-tax", false);
    total_ = totalRow(3, l10n->sTotal(), "sale-edit-total", true);
    total_->get_style_context()->add_class("sale-edit-bold");
    before_ = saleEditText("", "sale-edit-strike", 1);
    before_->set_name("sale-edit-before");
    totals->attach(*before_, 1, 3);
    editor_->pack_start(*totals, Gtk::PACK_SHRINK);

    editor_->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    editor_->pack_start(*saleEditText("Cobro", "sale-edit-heading"), Gtk::PACK_SHRINK);
    paid_ = saleEditEntry("sale-edit-paid", std::string(l10n->sMontoPagado()) + " ($)", form_->amountPaidText());
    paid_->signal_changed().connect([this] {
      form_->setAmountPaidText(paid_->get_text());
      // Passing false leaves the line rows alone, since the payment does not alter them.
      changed(false);
    });
    editor_->pack_start(*paid_, Gtk::PACK_SHRINK);
    change_ = saleEditText("", "sale-edit-muted");
    change_->set_name("sale-edit-change");
    // Left out of show_all() because renderFigures() shows this label only when the form reports
    // change to give back.
    change_->set_no_show_all(true);
    editor_->pack_start(*change_, Gtk::PACK_SHRINK);
    method_ = Gtk::make_managed<Gtk::ComboBoxText>();
    method_->set_name("sale-edit-method");
    method_->set_tooltip_text(std::string(l10n->sMetodoDePago2()));
    setAccessibleName(*method_, std::string(l10n->sMetodoDePago2()));
    method_->signal_changed().connect([this] {
      // Refilling the combo raises this signal too; without the guard fillMethods() would write
      // its intermediate states into the form as if the user had chosen them.
      if (filling_ || method_->get_active_id().empty()) return;
      form_->setPaymentMethod(method_->get_active_id());
      changed(false);
    });
    editor_->pack_start(*method_, Gtk::PACK_SHRINK);
    reference_ = saleEditEntry("sale-edit-reference", std::string(l10n->sReferencia()), form_->referenceText());
    reference_->set_placeholder_text("Nota o referencia del cobro");
    // Its visibility follows showsReference(), so the show_all() at the end must not reveal it.
    reference_->set_no_show_all(true);
    reference_->signal_changed().connect([this] {
      form_->setReferenceText(reference_->get_text());
      changed(false);
    });
    editor_->pack_start(*reference_, Gtk::PACK_SHRINK);
    reason_ = saleEditEntry("sale-edit-reason", "Motivo de la corrección", "");
    reason_->set_placeholder_text("Motivo de la corrección (obligatorio)");
    // GTK enforces the limit while typing, counted in characters and not in bytes.
    reason_->set_max_length(kReasonFieldMaxCharacters);
    reason_->signal_changed().connect([this] {
      form_->setReasonText(reason_->get_text());
      changed(false);
    });
    editor_->pack_start(*reason_, Gtk::PACK_SHRINK);
    auto* discountRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    discountRow->set_homogeneous(true);
    discountValue_ = saleEditEntry("sale-edit-discount", std::string(l10n->sDescuento()), form_->discountValueText());
    discountValue_->signal_changed().connect([this] {
      form_->setDiscountValueText(discountValue_->get_text());
      changed(false);
    });
    discountType_ = Gtk::make_managed<Gtk::ComboBoxText>();
    discountType_->set_name("sale-edit-discount-type");
    discountType_->append("", "Sin descuento");
    discountType_->append("percentage", std::string(l10n->sPorcentaje()));
    discountType_->append("fixed", std::string(l10n->sMontoFijo()));
    // The ids appended above must match the text enumName() gives, or no row would be selected for
    // an existing discount.
    discountType_->set_active_id(form_->discountType() ? std::string(enumName(*form_->discountType())) : "");
    discountType_->signal_changed().connect([this] {
      form_->setDiscountType(discountTypeFromString(std::string(discountType_->get_active_id())));
      changed(false);
    });
    discountRow->pack_start(*discountValue_, Gtk::PACK_EXPAND_WIDGET);
    discountRow->pack_start(*discountType_, Gtk::PACK_EXPAND_WIDGET);
    editor_->pack_start(*discountRow, Gtk::PACK_SHRINK);
    editor_->show_all();
    // The combo is still empty at this point, and the totals have no text until renderFigures()
    // runs.
    fillMethods();
    renderFigures();
  }

  // Rebuilds the choices and selects the form's method again. If that method is not in the new
  // list nothing is selected, but the form keeps its value because filling_ silences the handler.
  void fillMethods() {
    filling_ = true;
    method_->remove_all();
    for (const PaymentMethodModel& method : methods_) method_->append(method.id, method.displayLabel());
    method_->set_active_id(form_->paymentMethod());
    filling_ = false;
    // The answer depends on methods_, so it is asked again whenever the list changes.
    reference_->set_visible(form_->showsReference(methods_));
  }

  // Discards the rows and makes them again from form_. The handlers capture a row's index, so a
  // change in the number or order of lines must be followed by this call to keep rows and form in
  // step.
  void renderLines() {
    const auto l10n = currentL10n();
    clearChildren(*lines_);
    const std::vector<EditableSaleLine>& lines = form_->lines();
    for (std::size_t index = 0; index < lines.size(); ++index) {
      const EditableSaleLine& line = lines[index];
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      row->set_name("sale-edit-line");
      row->get_style_context()->add_class("sale-edit-line");
      // Indexes start at 0, so the second, fourth and later even rows are shaded.
      if (index % 2 == 1) row->get_style_context()->add_class("shaded");
      row->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::shoppingBag, 24), Gtk::PACK_SHRINK);
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      auto* name = saleEditText(line.name, "sale-edit-line-name");
      name->set_ellipsize(Pango::ELLIPSIZE_END);
      texts->pack_start(*name, Gtk::PACK_SHRINK);
      // For display in the row only: a quantity of 3 at a price of 2.5 gives 7.5. The totals below
      // come from the form's preview().
      const double amount = static_cast<double>(line.quantity) * line.price;
      texts->pack_start(*saleEditText(std::to_string(line.quantity) + " × " + plainAmount(line.price) + "  = " +
                                          plainAmount(amount),
                                      "sale-edit-muted"),
                        Gtk::PACK_SHRINK);
      row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
      if (!form_->linesEditable()) {
        auto* lock = Gtk::make_managed<IconGlyph>(IconCodes::lock, 18);
        lock->set_name("sale-edit-line-locked");
        row->pack_start(*lock, Gtk::PACK_SHRINK);
      } else {
        auto* minus = flatIconButton(IconCodes::minus, "sale-edit-line-minus", "Disminuir");
        // The inner lambda may capture by reference because lineChanged() calls it before
        // returning.
        minus->signal_clicked().connect([this, index] { lineChanged([&] { form_->stepQuantity(index, -1); }); });
        auto* plus = flatIconButton(IconCodes::plus, "sale-edit-line-plus", "Aumentar");
        plus->signal_clicked().connect([this, index] { lineChanged([&] { form_->stepQuantity(index, +1); }); });
        auto* quantity = saleEditText(std::to_string(line.quantity), "sale-edit-line-name", 0.5);
        auto* price = Gtk::make_managed<Gtk::Entry>();
        price->set_name("sale-edit-line-price");
        price->set_placeholder_text("Precio");
        setAccessibleName(*price, "Precio");
        price->set_width_chars(7);
        price->set_text(line.priceText);
        price->signal_changed().connect([this, index, price] {
          form_->setPriceText(index, price->get_text());
          // The rows are not rebuilt here, as that would destroy the entry being typed in and take
          // its focus away.
          changed(false);
        });
        auto* remove = flatIconButton(IconCodes::deleteOutline, "sale-edit-line-remove", "Eliminar");
        remove->get_style_context()->add_class("sale-edit-remove");
        remove->signal_clicked().connect([this, index] { lineChanged([&] { form_->removeLine(index); }); });
        for (Gtk::Widget* control : std::initializer_list<Gtk::Widget*>{minus, quantity, plus, price, remove}) {
          row->pack_start(*control, Gtk::PACK_SHRINK);
        }
      }
      lines_->pack_start(*row, Gtk::PACK_SHRINK);
    }
    lines_->show_all();
  }

  // A button's change re-renders the lines once its own click has ended.
  template <class F>
  void lineChanged(F edit) {
    // The form changes immediately and only the drawing waits, so several quick clicks each count,
    // and each queued redraw shows the form as it then stands.
    edit();
    // renderLines() destroys the clicked button, which must not happen while its signal is still
    // being emitted.
    Glib::signal_idle().connect_once(whileAlive(*this, [this] { changed(true); }));
  }

  // The common end of each edit. Pass true when a line was added, removed or stepped, and false
  // from a text entry or combo, whose widgets must survive the call.
  void changed(bool linesToo) {
    if (linesToo) renderLines();
    renderFigures();
    reference_->set_visible(form_->showsReference(methods_));
    refreshFooter();
  }

  // An empty preview puts a dash in all four figures instead of leaving outdated amounts on
  // screen.
  void renderFigures() {
    const std::optional<SaleEditPreview> figures = form_->preview();
    const auto shown = [&](double SaleEditPreview::*field) { return figures ? plainAmount((*figures).*field) : "—"; };
    subtotal_->set_text(shown(&SaleEditPreview::subtotal));
    discount_->set_text(shown(&SaleEditPreview::discount));
    tax_->set_text(shown(&SaleEditPreview::tax));
    total_->set_text(shown(&SaleEditPreview::total));
    // If the sale was 100 and the preview says 90, the total shows 90 with the struck-through 100
    // beside it. With equal totals or no preview the earlier amount is cleared.
    const bool differs = figures && figures->total != item_.sale.total;
    before_->set_text(differs ? "Antes " + plainAmount(item_.sale.total) : std::string());
    const std::optional<double> change = form_->change();
    // Without a change amount the label is hidden and its old text is left in place unseen.
    change_->set_visible(change.has_value());
    if (change) change_->set_text(std::string(currentL10n()->sCambio()) + ": $" + plainAmount(*change));
  }

  // Builds the request first and sends it second, each in its own try block, so a refused form is
  // reported before anything is sent or saving_ is set.
  Task<void> submit() {
    const WidgetLiveness liveness(*this);
    // Each press of Save spawns a task, so this stops a second one while a save is under way.
    if (!form_ || saving_) co_return;
    const std::optional<UserViewModel> user = container_.read(authProvider);
    SaleEditRequest request;
    try {
      std::optional<SaleEditor> editor;
      // With nobody signed in, the request is built with an empty editor.
      if (user) editor = SaleEditor{.id = user->id, .name = user->name, .role = user->role};
      request = form_->request(methods_, std::move(editor));
    } catch (const Refusal&) {
      // The form stays open with its input, and saving_ is still false, so there is nothing to
      // reset.
      showErrorSnackbar(*this, std::string("Motivo obligatorio"));
      co_return;
    }
    // Set before the first suspension, so Save is already disabled and shown as loading while
    // editSale is pending.
    saving_ = true;
    refreshFooter();
    try {
      auto editing = container_.read(salesRepositoryProvider)->editSale(std::move(request));
      co_await std::move(editing);
      // The sale has been edited even if the dialog is gone by now; only the members and widgets
      // must be left alone.
      if (!liveness.alive()) co_return;
      // Has to precede close(): the form still differs from the loaded sale, and the guard in
      // show() would otherwise treat the saved edit as unsaved changes.
      saved_ = true;
      saving_ = false;
      // Shown before closing, while this widget can still be mounted.
      if (Gtk::Widget* shown = liveness.mounted()) showTarvexSnackbar(*shown, "Venta editada", SnackbarVariant::success);
      dialog_.close();
      co_return;
    } catch (...) {
      showStepFailure(liveness, std::string(currentL10n()->errorUnexpected()));
    }
    if (!liveness.alive()) co_return;
    // Reached after a failure only. The form keeps its edits, and Save becomes available again for
    // another try.
    saving_ = false;
    refreshFooter();
  }

 public:
  bool saved() const { return saved_; }

 private:
  ProviderContainer& container_;
  TransactionItem item_;
  DialogHandle<bool> dialog_;
  std::optional<SaleEditForm> form_;
  std::vector<ProductViewModel> products_;
  std::vector<PaymentMethodModel> methods_;
  AsyncContent* content_ = nullptr;
  Gtk::Box* editor_ = nullptr;
  Gtk::Box* lines_ = nullptr;
  Gtk::Label* subtotal_ = nullptr;
  Gtk::Label* discount_ = nullptr;
  Gtk::Label* tax_ = nullptr;
  Gtk::Label* total_ = nullptr;
  Gtk::Label* before_ = nullptr;
  Gtk::Label* change_ = nullptr;
  Gtk::Entry* paid_ = nullptr;
  Gtk::ComboBoxText* method_ = nullptr;
  Gtk::Entry* reference_ = nullptr;
  Gtk::Entry* reason_ = nullptr;
  Gtk::Entry* discountValue_ = nullptr;
  Gtk::ComboBoxText* discountType_ = nullptr;
  TarvexDialogFooter* footer_ = nullptr;
  bool filling_ = false;
  bool saving_ = false;
  bool saved_ = false;
  // This and scope_ come last and are therefore destroyed first, ahead of the form and lists that
  // the listener and the spawned tasks use.
  Subscription methodsSubscription_;
  AsyncScope scope_;
};

}  // namespace

// Puts the body inside the guard and passes its footer to the dialog separately. The dialog's own
// result is dropped, as the body itself reports how the save went.
void SaleEditDialog::show(Gtk::Widget& context, ProviderContainer& container, TransactionItem item) {
  const std::string subtitle(currentL10n()->sInformacionDeLaVentaArg0(shortIdText(item.sale.id)));
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& dialog) -> Gtk::Widget* {
    // The body stores its own copy of the item, which it needs for as long as the dialog is open.
    auto* body = Gtk::make_managed<SaleEditBody>(container, item, dialog);
    // Evaluated when asked, so it sees the state at closing time: changes count as unsaved only if
    // no save has succeeded.
    auto* guard = Gtk::make_managed<UnsavedChangesGuard>([body] { return !body->saved() && body->isDirty(); }, *body);
    return makeResponsiveDialog("Editar venta", subtitle, *guard, &body->footer(), DialogSize::large, true);
  });
  (void)ignored;
}

}  // namespace tarvex
