// SPDX-License-Identifier: MIT
#include "features/pos/payment_dialog.h"

#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/combobox.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/cancellation.h"
#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/streams/subscription.h"
#include "features/common/currency/currency_text.h"
#include "features/common/dialogs/dialog_footer.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/entry_text_source.h"
#include "features/common/forms/field_look.h"
#include "features/common/forms/unsaved_changes_guard.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/kit/step_failure.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/css_class.h"
#include "presentation/errors/friendly_error_message.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/forms/dirty_tracker.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/theme/argb_colour.h"
#include "repositories/currencies/currency_providers.h"
#include "repositories/payment_methods/payment_method_providers.h"

namespace tarvex {
namespace {

// The "short" rules name one class more than the green ones and so win over them; refreshFigures
// sets that class when the change is negative. Colours are also given for the inner labels, so
// that text nested in a CurrencyText or a row takes them too.
const ComponentCss paymentDialogCss("payment-dialog", R"(
.payment-total-caption { color: @text_secondary; }
.payment-total-amount label { color: @primary; font-weight: 700; }
.payment-warning, .payment-warning label { color: @error; }
.payment-change-box { background-color: alpha(@text_success, 0.12); border-radius: 12px; padding: 12px 16px; }
.payment-change-box, .payment-change-box label { color: @text_success; }
.payment-change-box.short { background-color: alpha(@error, 0.12); }
.payment-change-box.short, .payment-change-box.short label { color: @error; }
.payment-change-amount label { font-weight: 700; }
.payment-hint { color: @on_surface_variant; font-size: 12px; }
.payment-prefix { color: @on_surface_variant; }
)");

/// The payment methods' drop-down rows: the id, and the icon and label as markup.
class PaymentMethodColumns : public Gtk::TreeModelColumnRecord {
 public:
  // The order of add() fixes the column indexes, and both columns must be registered before the
  // list store is created from this record. The id is a string because GTK's id column has to be
  // one.
  PaymentMethodColumns() {
    add(id);
    add(markup);
  }
  Gtk::TreeModelColumn<Glib::ustring> id;
  Gtk::TreeModelColumn<Glib::ustring> markup;
};

// g_unichar_to_utf8 writes at most six bytes and no terminator, so the returned length sets the
// end of the string. 0xE000, for example, gives three bytes.
std::string paymentGlyphText(int codePoint) {
  char buffer[8] = {};
  const int length = g_unichar_to_utf8(static_cast<gunichar>(codePoint), buffer);
  return std::string(buffer, static_cast<std::size_t>(length));
}

// Builds the Pango markup of one row: the icon in the method's colour, then the label. OR-ing in
// the top byte makes the colour opaque, so 0x00336699 becomes 0xFF336699.
std::string paymentMethodMarkup(const PaymentMethodModel& method) {
  // The method's colour is the user's choice for the record, not a theme colour.
  const Argb opaque = static_cast<Argb>(method.colorValue) | 0xFF000000u;
  // Pango sizes are in 1024ths of a point, so 15360 is 15 points. Glyph and label are escaped,
  // because a label with "&" or "<" would otherwise break the markup of the row.
  return "<span font_family=\"MaterialIcons\" size=\"15360\" foreground=\"" + cssColour(opaque) + "\">" +
         Glib::Markup::escape_text(paymentGlyphText(static_cast<int>(method.iconCode))) + "</span>  " +
         Glib::Markup::escape_text(method.displayLabel());
}

// Labels wrap by default; the total and change captions turn that off again to stay on one line
// beside their amounts.
Gtk::Label* paymentLabel(const std::string& text, const std::string& cssClass = {}) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  if (!cssClass.empty()) label->get_style_context()->add_class(cssClass);
  return label;
}

// The body of the payment dialog. Three followed providers fill currencies_, base_ and methods_,
// and refresh() turns them into a loading view, a message or the form. User input goes into form_
// first, and refreshFigures() then redraws visibility, errors, amounts and footer from it, so the
// widgets hold no decisions of their own. Confirming runs the caller's onConfirm in scope_ while
// the form is marked as processing.
class PaymentDialogBody : public Gtk::Box {
 public:
  PaymentDialogBody(ProviderContainer& container, double total, PaymentDialogConfirm onConfirm,
                    DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
        container_(container),
        onConfirm_(std::move(onConfirm)),
        dialog_(std::move(dialog)),
        form_(total),
        tracker_(std::make_shared<DirtyTracker>()) {
    set_name("payment-dialog");
    contentHolder_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    states_ = Gtk::make_managed<AsyncContent>(*contentHolder_, AsyncContent::Options{.name = "payment"});
    pack_start(*states_, Gtk::PACK_EXPAND_WIDGET);
    states_->show();
    // Not packed into this box: showPaymentDialog hands it to the dialog as its footer. It must
    // exist before the subscriptions below, since refresh() fills it through showFooter().
    footerHolder_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    subscriptions_ += followInto(container_, currenciesStreamProvider, currencies_, [this] { refresh(); });
    subscriptions_ += followInto(container_, baseCurrencyProvider, base_, [this] { refresh(); });
    subscriptions_ += followInto(container_, watchPaymentMethodsProvider, methods_, [this] { refresh(); });
    // Gives the dialog its first view, without relying on a provider to report a change.
    refresh();
  }

  Gtk::Widget& footerHolder() { return *footerHolder_; }
  std::weak_ptr<DirtyTracker> tracker() const { return tracker_; }

 private:
  enum class Phase { none, loading, message, content };

  // Checks in a fixed order, and the first obstacle decides the view: currencies, then the
  // exchange rate, then payment methods. An invalid rate is therefore reported even while the
  // methods are still loading. It can run at any provider change and ends in exactly one view.
  void refresh() {
    const auto l10n = currentL10n();
    if (currencies_.isLoading()) return showLoading();
    if (currencies_.hasError()) return showMessage(friendlyErrorMessage(*l10n, currencies_.error()), false);
    // A base currency that is loading or has failed is passed as none and isn't reported as an
    // error here.
    form_.setCurrencies(currencies_.value(), base_.hasValue() ? base_.value() : std::nullopt);
    if (form_.rateInvalid()) return showMessage(std::string(l10n->sLaTasaDeCambioDeLaMonedaSeleccionada()), true);
    if (methods_.isLoading()) return showLoading();
    if (methods_.hasError()) return showMessage(friendlyErrorMessage(*l10n, methods_.error()), false);
    form_.setMethods(methods_.value());
    showContent();
  }

  // Repeated loading states return early, so the footer isn't rebuilt for nothing. showMessage has
  // no such test, because its text may differ from one call to the next.
  void showLoading() {
    if (phase_ == Phase::loading) return;
    phase_ = Phase::loading;
    states_->showLoading();
    showFooter(false);
  }

  // Only the invalid rate asks for the error colour. The footer keeps just the cancel button, as
  // there is nothing to confirm.
  void showMessage(const std::string& text, bool inErrorColour) {
    phase_ = Phase::message;
    auto* message = paymentLabel(text, inErrorColour ? "payment-warning" : "");
    message->set_name("payment-message");
    message->set_xalign(0.5);
    message->set_justify(Gtk::JUSTIFY_CENTER);
    states_->showErrorView(*message);
    showFooter(false);
  }

  // The form is built once, when all the data is first there, and is kept while a loading view or
  // message replaces it. Text already typed therefore survives a provider update. The lists are
  // filled again on each call, since their rows may have changed.
  void showContent() {
    if (!content_) buildContent();
    if (phase_ != Phase::content) {
      phase_ = Phase::content;
      content_->show_all();
      states_->showContent();
    }
    populateMethods();
    populateCurrencies();
    // Needed after filling, because the combo handlers ignore changes made by the dialog itself.
    refreshFigures();
  }

  // Creates the widgets and connects their handlers; texts and visibility that depend on form_ are
  // left to refreshFigures(). content_ is set first, so refreshFigures()'s null test no longer
  // holds it back: nothing in here may trigger it before all parts exist.
  void buildContent() {
    const auto l10n = currentL10n();
    content_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    contentHolder_->pack_start(*content_, Gtk::PACK_SHRINK);

    auto* totalRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* caption = paymentLabel(std::string(l10n->sTotalAPagar2()), "payment-total-caption");
    caption->set_line_wrap(false);
    caption->get_style_context()->add_class("title-medium");
    totalRow->pack_start(*caption, Gtk::PACK_SHRINK);
    auto* total = Gtk::make_managed<CurrencyText>(container_, form_.total(),
                                                  CurrencyText::Options{.textClass = std::string("headline-small")});
    total->set_name("payment-total");
    total->get_style_context()->add_class("payment-total-amount");
    totalRow->pack_start(*total, Gtk::PACK_SHRINK);
    content_->pack_start(*totalRow, Gtk::PACK_SHRINK);

    // The method: the drop-down, or the warning row when nothing is offered.
    methodBox_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    methodBox_->pack_start(*makeFieldLabel("payment-method", std::string(l10n->sMetodoDePago())),
                           Gtk::PACK_SHRINK);
    methodStore_ = Gtk::ListStore::create(methodColumns_);
    methodCombo_ = Gtk::make_managed<Gtk::ComboBox>(Glib::RefPtr<Gtk::TreeModel>(methodStore_));
    methodCombo_->set_name("payment-method");
    setAccessibleName(*methodCombo_, std::string(l10n->sMetodoDePago()));
    auto* renderer = Gtk::make_managed<Gtk::CellRendererText>();
    methodCombo_->pack_start(*renderer, true);
    methodCombo_->add_attribute(renderer->property_markup(), methodColumns_.markup);
    // Lets the combo be read and set by method id instead of by row number, so a selection can be
    // restored after the rows are replaced.
    methodCombo_->set_id_column(methodColumns_.id.index());
    methodCombo_->signal_changed().connect([this] { onMethodChosen(); });
    methodBox_->pack_start(*methodCombo_, Gtk::PACK_SHRINK);
    content_->pack_start(*methodBox_, Gtk::PACK_SHRINK);

    noMethods_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    noMethods_->set_name("payment-no-methods");
    noMethods_->get_style_context()->add_class("payment-warning");
    noMethods_->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::warning, 20), Gtk::PACK_SHRINK);
    noMethods_->pack_start(*paymentLabel(std::string(l10n->sNoHayMetodosDePago())), Gtk::PACK_SHRINK);
        content_->pack_start(*noMethods_, Gtk::PACK_SHRINK);

    // Without evidence: the currency, the amount with its quick fill, the change.
    cashBox_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    auto* currencyBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    currencyBox->pack_start(*makeFieldLabel("payment-currency", std::string(l10n->sMonedaDePagoDelCliente())),
                            Gtk::PACK_SHRINK);
    currencyCombo_ = Gtk::make_managed<Gtk::ComboBoxText>();
    currencyCombo_->set_name("payment-currency");
    currencyCombo_->signal_changed().connect([this] { onCurrencyChosen(); });
    currencyBox->pack_start(*currencyCombo_, Gtk::PACK_SHRINK);
    cashBox_->pack_start(*currencyBox, Gtk::PACK_SHRINK);

    auto* amountBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    amountBox->pack_start(*makeFieldLabel("payment-amount", std::string(l10n->sMontoPagado())),
                          Gtk::PACK_SHRINK);
    auto* amountRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    prefix_ = Gtk::make_managed<Gtk::Label>();
    prefix_->set_name("payment-amount-prefix");
    prefix_->get_style_context()->add_class("payment-prefix");
    amountRow->pack_start(*prefix_, Gtk::PACK_SHRINK);
    amount_ = Gtk::make_managed<Gtk::Entry>();
    amount_->set_name("payment-amount");
    setAccessibleName(*amount_, std::string(l10n->sMontoPagado()));
    amount_->set_placeholder_text(std::string(l10n->sIngreseElMontoRecibido()));
    amount_->set_input_purpose(Gtk::INPUT_PURPOSE_NUMBER);
    // Enter goes through the activate handler below; leaving GTK's own default activation on as
    // well would give one key press two routes.
    amount_->set_activates_default(false);
    amount_->signal_changed().connect([this] { onAmountChanged(); });
    amount_->signal_activate().connect([this] { activateDialogDefault(*amount_); });
    amountRow->pack_start(*amount_, Gtk::PACK_EXPAND_WIDGET);
    fillTotal_ = Gtk::make_managed<Gtk::Button>();
    fillTotal_->set_name("payment-fill-total");
    fillTotal_->get_style_context()->add_class("outlined");
    fillTotal_->signal_clicked().connect([this] { onFillTotal(); });
    amountRow->pack_start(*fillTotal_, Gtk::PACK_SHRINK);
    amountBox->pack_start(*amountRow, Gtk::PACK_SHRINK);
    amountHint_ = paymentLabel("", "payment-hint");
    amountHint_->set_name("payment-amount-hint");
    amountBox->pack_start(*amountHint_, Gtk::PACK_SHRINK);
    amountError_ = makeFieldError("payment-amount");
    amountBox->pack_start(*amountError_, Gtk::PACK_SHRINK);
    cashBox_->pack_start(*amountBox, Gtk::PACK_SHRINK);

    change_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    change_->set_name("payment-change");
    change_->get_style_context()->add_class("payment-change-box");
    auto* changeCaption = paymentLabel(std::string(l10n->sCambioADevolver()));
    changeCaption->set_line_wrap(false);
    change_->pack_start(*changeCaption, Gtk::PACK_SHRINK);
    // form_.baseCode() can be read here because refresh() calls setCurrencies() before the content
    // is built. The 0.0 stands only until refreshFigures() sets the real change.
    changeAmount_ = Gtk::make_managed<CurrencyText>(
        container_, 0.0, CurrencyText::Options{.prefix = form_.baseCode() + ": ", .textClass = std::string("title-medium")});
    changeAmount_->set_name("payment-change-amount");
    changeAmount_->get_style_context()->add_class("payment-change-amount");
    change_->pack_end(*changeAmount_, Gtk::PACK_SHRINK);
    cashBox_->pack_start(*change_, Gtk::PACK_SHRINK);
    content_->pack_start(*cashBox_, Gtk::PACK_SHRINK);

    // With evidence: the reference.
    evidenceBox_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    evidenceBox_->pack_start(*makeFieldLabel("payment-evidence", std::string(l10n->sEvidenciaReferencia())),
                             Gtk::PACK_SHRINK);
    evidence_ = Gtk::make_managed<Gtk::Entry>();
    evidence_->set_name("payment-evidence");
    evidence_->set_placeholder_text(std::string(l10n->sNumeroDeTransaccionOReferencia()));
    evidence_->signal_changed().connect([this] {
      form_.setEvidenceText(evidence_->get_text());
      refreshFigures();
    });
    evidence_->signal_activate().connect([this] { activateDialogDefault(*evidence_); });
    evidenceBox_->pack_start(*evidence_, Gtk::PACK_SHRINK);
    evidenceError_ = makeFieldError("payment-evidence");
    evidenceBox_->pack_start(*evidenceError_, Gtk::PACK_SHRINK);
    content_->pack_start(*evidenceBox_, Gtk::PACK_SHRINK);

    printTicket_ = Gtk::make_managed<Gtk::CheckButton>(std::string(l10n->sImprimirTicket()));
    printTicket_->set_name("payment-print-ticket");
    // Set before the handler is connected, so form_ isn't told: its own starting value has to
    // agree with a ticked box.
    printTicket_->set_active(true);
    printTicket_->signal_toggled().connect([this] { form_.setPrintTicket(printTicket_->get_active()); });
    content_->pack_start(*printTicket_, Gtk::PACK_SHRINK);

    // Edits to these two entries are watched; choices in the combos are marked by chosenByUser().
    // Toggling the ticket box doesn't count as an unsaved change.
    tracker_->watch({entryTextSource(*amount_), entryTextSource(*evidence_)});
    // The parts of one method or another, shown by refreshFigures alone:
    // showing the dialog whole must not bring back what it hid.
    content_->show_all();
    // Must follow show_all() above. That call shows the widgets inside each part; once no-show-all
    // is set they would be skipped, and making a part visible later would reveal an empty box.
    for (Gtk::Widget* part : std::initializer_list<Gtk::Widget*>{methodBox_, noMethods_, cashBox_, evidenceBox_, prefix_, change_})
      part->set_no_show_all(true);
  }

  // Replaces all the rows and restores the selection from form_. Clearing the store and setting
  // the active id both make the combo report a change; populating_ keeps these from being taken
  // for a choice by the user.
  void populateMethods() {
    populating_ = true;
    methodStore_->clear();
    for (const PaymentMethodModel& method : form_.offered()) {
      Gtk::TreeModel::Row row = *methodStore_->append();
      row[methodColumns_.id] = method.id;
      row[methodColumns_.markup] = paymentMethodMarkup(method);
    }
    // With no selected method the combo is left without an active row.
    if (form_.selectedMethodId()) methodCombo_->set_active_id(*form_.selectedMethodId());
    populating_ = false;
  }

  // Works like populateMethods(), under the same flag. A row reads, for example, "Euro (EUR) - €",
  // and its id is the currency's id.
  void populateCurrencies() {
    populating_ = true;
    currencyCombo_->remove_all();
    for (const CurrencyViewModel& currency : form_.currencies())
      currencyCombo_->append(currency.id, currency.name + " (" + currency.code + ") - " + currency.symbol);
    if (form_.selectedCurrency()) currencyCombo_->set_active_id(form_.selectedCurrency()->id);
    populating_ = false;
  }

  // The id the user chose in `combo`, marked as a change; none while the
  // dialog fills the lists itself.
  std::optional<std::string> chosenByUser(Gtk::ComboBox& combo) {
    if (populating_) return std::nullopt;
    std::string id = combo.get_active_id();
    // A combo without an active row gives an empty id, which is neither a choice nor a change to
    // mark.
    if (id.empty()) return std::nullopt;
    tracker_->mark();
    return id;
  }

  void onMethodChosen() {
    const std::optional<std::string> id = chosenByUser(*methodCombo_);
    if (!id) return;
    // The new method may need evidence where the old one did not; refreshFigures() then swaps the
    // cash part for the reference field.
    form_.selectMethod(*id);
    refreshFigures();
  }

  void onCurrencyChosen() {
    const std::optional<std::string> id = chosenByUser(*currencyCombo_);
    if (!id) return;
    form_.selectCurrency(*id);
    // A currency without a usable rate can't give an amount, so refresh() puts the message in
    // place of the form.
    if (form_.rateInvalid()) return refresh();
    refreshFigures();
  }

  // form_ decides which text is acceptable and returns what it kept. If it keeps "12" of a typed
  // "12x", the entry is set back to "12" with the cursor at the end. Writing to the entry raises
  // the changed signal again, so writingAmount_ stops this handler from answering itself.
  void onAmountChanged() {
    if (writingAmount_) return;
    const std::string typed = amount_->get_text();
    const std::string kept = form_.setAmountText(typed);
    if (kept != typed) {
      // What does not match the amount's pattern is not taken.
      writingAmount_ = true;
      amount_->set_text(kept);
      amount_->set_position(-1);
      writingAmount_ = false;
    }
    refreshFigures();
  }

  // With writingAmount_ set, onAmountChanged() doesn't pass the text on, so form_.fillTotal() has
  // to record the amount as well as return its text. refreshFigures() is called by hand for the
  // same reason.
  void onFillTotal() {
    writingAmount_ = true;
    amount_->set_text(form_.fillTotal());
    amount_->set_position(-1);
    writingAmount_ = false;
    refreshFigures();
  }

  // Redraws everything that depends on form_, and is the one place that shows or hides the parts
  // marked no-show-all. Call it after any change to form_. It returns early while there is no
  // content, which also keeps a confirm button from appearing without a form.
  void refreshFigures() {
    if (!content_) return;
    const auto l10n = currentL10n();
    const bool anyMethod = !form_.offered().empty();
    methodBox_->set_visible(anyMethod);
    noMethods_->set_visible(!anyMethod);
    const bool evidence = form_.needsEvidence();
    cashBox_->set_visible(!evidence);
    evidenceBox_->set_visible(evidence);
    if (evidence) {
      // An empty field shows no error, even though the payment can't be confirmed yet; the error
      // waits until something is typed that form_ doesn't accept.
      const bool typed = !evidence_->get_text().empty();
      showFieldError(*evidenceError_, form_.canConfirm() || !typed
                                          ? std::nullopt
                                          : std::optional<std::string>(l10n->referenceRequired()));
    } else {
      const auto& currency = form_.selectedCurrency();
      // The space belongs to the symbol, so without a currency neither is left over and the prefix
      // is hidden. With "€" and a formatted "12.50" the fill button reads "€ 12.50".
      const std::string symbol = currency ? currency->symbol + " " : std::string();
      prefix_->set_text(symbol);
      prefix_->set_visible(!symbol.empty());
      const std::string inCurrency = CurrencyFormatter::formatPrice(form_.totalInCurrency());
      fillTotal_->set_label(symbol + inCurrency);
      amountHint_->set_text(l10n->sTotalAPagarEnArg0Arg1(currency ? currency->code : std::string(), inCurrency));
      // Nothing typed yet is not a short payment: the hint says what is due.
      const bool typed = !amount_->get_text().empty();
      showFieldError(*amountError_, form_.canConfirm() || !typed
                                        ? std::nullopt
                                        : std::optional<std::string>(l10n->paymentMustCoverTotal()));
      change_->set_visible(typed && form_.showsChange());
      // A change of -10 turns the box red, while 0 counts as paid in full and stays green.
      setCssClass(*change_, "short", form_.change() < 0);
      changeAmount_->setAmount(form_.change());
    }
    // Each edit can change whether confirming is allowed, so the footer is redrawn along with the
    // figures.
    showFooter(true);
  }

  // Loading and disabled are plain values copied into the action, not bindings, so the actions are
  // built anew on each call. The footer widget is created once and then only given new actions.
  // Cancel is offered in every phase, also while a payment is being processed.
  void showFooter(bool withConfirm) {
    const auto l10n = currentL10n();
    std::vector<TarvexDialogAction> actions{cancelDialogAction([dialog = dialog_] { dialog.close(); }, "payment-cancel")};
    if (withConfirm) {
      actions.push_back(TarvexDialogAction{.label = std::string(l10n->sConfirmarPago()),
                                           .onPressed =
                                               [this, alive = WidgetLiveness(*this)] {
                                                 // After the press: the confirmation rebuilds this footer.
                                                 Glib::signal_idle().connect_once([this, alive] {
                                                   // The dialog may be closed between the press and the
                                                   // idle call, so the body must be known to exist
                                                   // before confirm() touches it.
                                                   if (alive.alive()) confirm();
                                                 });
                                               },
                                           .kind = TarvexDialogActionKind::primary,
                                           .icon = IconCodes::check,
                                           .loading = form_.processing(),
                                           .disabled = !form_.confirmEnabled(),
                                           .name = "payment-confirm"});
    }
    if (footer_) {
      footer_->setActions(std::move(actions));
    } else {
      footer_ = Gtk::make_managed<TarvexDialogFooter>(std::move(actions));
      footerHolder_->pack_start(*footer_, Gtk::PACK_EXPAND_WIDGET);
    }
    footerHolder_->show_all();
  }

  void confirm() {
    // Tested again, because form_ may have changed since the button was pressed.
    if (!form_.confirmEnabled()) return;
    form_.setProcessing(true);
    // The payment is copied out of form_ before the task starts, so a later edit or provider
    // update can't alter what is being confirmed.
    const PaymentConfirmation payment = form_.confirmation();
    // From here the entries no longer count as unsaved, so the guard has nothing to ask about when
    // a successful payment closes the dialog.
    tracker_->reset();
    refreshFigures();
    scope_.spawn(runConfirm(payment));
  }

  // Awaits the caller's onConfirm, which gets the payment and a callback that closes the dialog
  // with true. The form is released for another try when the answer is false or an exception is
  // thrown.
  Task<void> runConfirm(PaymentConfirmation payment) {
    WidgetLiveness liveness(*this);
    bool done = false;
    try {
      // The callback holds its own copy of the handle instead of this, so it doesn't depend on the
      // body still existing.
      DialogHandle<bool> dialog = dialog_;
      auto answer = onConfirm_(std::move(payment), [dialog] { dialog.close(true); });
      done = co_await std::move(answer);
    } catch (...) {
      // done is still false here, so after the failure is shown the code below makes the form
      // usable again.
      showStepFailure(liveness);
    }
    // After success the form stays in its processing state, so the payment can't be confirmed a
    // second time while the dialog closes. A body that is gone must not be touched at all.
    if (done || !liveness.mounted()) co_return;
    form_.setProcessing(false);
    refreshFigures();
  }

  // A reference only: the container has to outlive the dialog.
  ProviderContainer& container_;
  PaymentDialogConfirm onConfirm_;
  DialogHandle<bool> dialog_;
  PaymentForm form_;
  std::shared_ptr<DirtyTracker> tracker_;
  AsyncValue<std::vector<CurrencyViewModel>> currencies_;
  AsyncValue<std::optional<CurrencyViewModel>> base_;
  AsyncValue<std::vector<PaymentMethodModel>> methods_;
  // The view now on screen, so that showLoading() and showContent() don't switch to a view that is
  // already there.
  Phase phase_ = Phase::none;
  // True while the dialog fills its combos; chosenByUser() then reports no choice.
  bool populating_ = false;
  // True while the dialog itself writes to amount_; onAmountChanged() then returns at once.
  bool writingAmount_ = false;
  PaymentMethodColumns methodColumns_;
  Glib::RefPtr<Gtk::ListStore> methodStore_;
  // The widget pointers from here on don't own: the widgets are managed by their GTK parents.
  // states_, contentHolder_ and footerHolder_ are set by the constructor, footer_ by the first
  // showFooter(), and the rest stay null until buildContent().
  AsyncContent* states_ = nullptr;
  Gtk::Box* contentHolder_ = nullptr;
  Gtk::Box* content_ = nullptr;
  Gtk::Box* methodBox_ = nullptr;
  Gtk::ComboBox* methodCombo_ = nullptr;
  Gtk::Box* noMethods_ = nullptr;
  Gtk::Box* cashBox_ = nullptr;
  Gtk::ComboBoxText* currencyCombo_ = nullptr;
  Gtk::Label* prefix_ = nullptr;
  Gtk::Entry* amount_ = nullptr;
  Gtk::Button* fillTotal_ = nullptr;
  Gtk::Label* amountHint_ = nullptr;
  Gtk::Label* amountError_ = nullptr;
  Gtk::Box* change_ = nullptr;
  CurrencyText* changeAmount_ = nullptr;
  Gtk::Box* evidenceBox_ = nullptr;
  Gtk::Entry* evidence_ = nullptr;
  Gtk::Label* evidenceError_ = nullptr;
  Gtk::CheckButton* printTicket_ = nullptr;
  Gtk::Box* footerHolder_ = nullptr;
  TarvexDialogFooter* footer_ = nullptr;
  // Members are destroyed in reverse order, so scope_ and subscriptions_ go first, while the
  // values, form and flags used by their callbacks still exist. Add new members above these two.
  SubscriptionBag subscriptions_;
  AsyncScope scope_;
};

}  // namespace

// Opens the dialog and finishes when it has closed. The container is used by the body for as long
// as the dialog is open, so it must live until then.
Task<void> showPaymentDialog(Gtk::Widget& context, ProviderContainer& container, double total,
                             PaymentDialogConfirm onConfirm) {
  const auto l10n = currentL10n();
  const std::string title(l10n->sProcesarPago());
  const std::string subtitle(l10n->sSeleccioneElMetodoDePagoYCompleteLos());
  auto closed = showTarvexDialog<bool>(
      context,
      [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
        // onConfirm is moved out of the coroutine's parameter, so this builder can be run only
        // once.
        auto* body = Gtk::make_managed<PaymentDialogBody>(container, total, std::move(onConfirm), handle);
        std::weak_ptr<DirtyTracker> tracker = body->tracker();
        // The guard wraps the body and asks the tracker whether there are unsaved changes. The
        // footer is handed over separately and so lies outside the guard.
        auto* guard = Gtk::make_managed<UnsavedChangesGuard>(
            [tracker] {
              // The guard holds the tracker weakly: once the body is gone, lock() gives null and
              // nothing counts as unsaved.
              auto held = tracker.lock();
              return held && held->isDirty();
            },
            *body);
        return makeResponsiveDialog(title, subtitle, *guard, &body->footerHolder(), DialogSize::large, false);
      },
      /*barrierDismissible=*/false);
  // The dialog's bool is dropped; the caller learns of the payment through onConfirm, and from
  // this task only that the dialog is closed.
  co_await std::move(closed);
}

}  // namespace tarvex
