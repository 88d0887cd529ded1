// SPDX-License-Identifier: MIT
// One payroll run through its life: its lines reviewed, added, corrected or
// removed; confirmed; paid as one expense of its stored lines; reverted by an
// administrator with a reason; saved as a document at any time. Everything
// shown comes from the watched run and lines.
#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include <array>
#include <memory>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "core/streams/subscription.h"
#include "data/providers/auth_provider.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/layout/margins.h"
#include "features/common/layout/placeholders.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/payroll/payroll_pages.h"
#include "features/payroll/payroll_widgets.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/payroll/payroll_document.h"
#include "presentation/payroll/payroll_operations.h"
#include "presentation/payroll/payroll_providers.h"
#include "presentation/payroll/payroll_rules.h"
#include "repositories/users/user_providers.h"

namespace tarvex {
namespace {

// Draws a payroll run from two watched streams, the runs and the run's items, and sends the user's
// changes to PayrollOperations. A change in the streams, the signed-in user or the users leads to
// render(), which clears the body and the bar and builds them again, so whatever must outlast a
// redraw lives in fields of the page. Buttons spawn small coroutines that pass their write through
// step(), which raises busy_ for blocking writes, shows the message that comes back and asks for a
// redraw. Handlers sitting in widgets that a redraw frees go through renderSoon() instead of
// calling render(). The array here gives the order of concepts in the form for a new line.
constexpr std::array<PayrollConcept, 7> kPayrollConcepts{
    PayrollConcept::fixedSalary, PayrollConcept::commission, PayrollConcept::hours,   PayrollConcept::bonus,
    PayrollConcept::advance,     PayrollConcept::deduction,  PayrollConcept::manual};

// An empty text leaves just the icon; such callers add a tooltip and an accessible name, as
// nothing else would say what the button does.
Gtk::Button* payrollButton(const std::string& name, int icon, const std::string& text, const char* cssClass = nullptr) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(name);
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  line->pack_start(*Gtk::make_managed<IconGlyph>(icon, 18), Gtk::PACK_SHRINK);
  if (!text.empty()) line->pack_start(*Gtk::make_managed<Gtk::Label>(text), Gtk::PACK_SHRINK);
  button->add(*line);
  if (cssClass != nullptr) button->get_style_context()->add_class(cssClass);
  return button;
}

// Keeps an entry to digits with at most one point.
void filterPayrollAmount(Gtk::Entry& entry) {
  // The text to go back to, seeded with what the entry holds now, so a starting value has to be
  // set before this function is called. The handler shares ownership of both values and they last
  // as long as it does.
  auto accepted = std::make_shared<std::string>(entry.get_text());
  auto guard = std::make_shared<bool>(false);
  entry.signal_changed().connect([&entry, accepted, guard] {
    // set_text() below raises the same signal while this handler is still running; the nested call
    // ends here.
    if (*guard) return;
    const std::string text = entry.get_text();
    if (isPayrollAmountInput(text)) {
      *accepted = text;
      return;
    }
    *guard = true;
    // Puts back the last text that passed: with "12.5" accepted, typing a letter gives "12.5x",
    // which is refused, and the entry shows "12.5" again.
    entry.set_text(*accepted);
    *guard = false;
  });
}

// The page for one run id. It holds no run of its own: run() looks it up in the watched list at
// the moment it is needed, so a changed status appears with the next redraw.
class PayrollRunPage : public Gtk::Box {
 public:
  PayrollRunPage(ProviderContainer& container, std::string runId)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container), runId_(std::move(runId)) {
    set_name("payroll-run-page");
    const auto l10n = currentL10n();
    body_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    setMargins(*body_, 16);
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller->add(*Gtk::make_managed<PayrollContent>(*body_));
    faces_ = Gtk::make_managed<AsyncContent>(
        *scroller, AsyncContent::Options{.name = "payroll-run", .errorTitle = std::string(l10n->errorUnexpected())});
    pack_start(*faces_, Gtk::PACK_EXPAND_WIDGET);
    bar_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    bar_->get_style_context()->add_class("payroll-bar");
    pack_start(*bar_, Gtk::PACK_SHRINK);

    // Owned by the page through unique_ptr and not managed by a container, because the form around
    // it is freed and rebuilt while the typed text has to stay.
    addAmount_ = std::make_unique<Gtk::Entry>();
    addAmount_->set_name("payroll-line-amount");
    addAmount_->set_input_purpose(Gtk::INPUT_PURPOSE_NUMBER);
    setAccessibleName(*addAmount_, std::string(l10n->sMonto()));
    addAmount_->set_placeholder_text(std::string(l10n->sMonto()));
    filterPayrollAmount(*addAmount_);
    // Enter in the amount does the same as the add button.
    addAmount_->signal_activate().connect([this] { scope_.spawn(addLine()); });
    addDescription_ = std::make_unique<Gtk::Entry>();
    addDescription_->set_name("payroll-line-description");
    setAccessibleName(*addDescription_, std::string(l10n->sDescripcionOpcional()));
    addDescription_->set_placeholder_text(std::string(l10n->sDescripcionOpcional()));
    reason_ = std::make_unique<Gtk::TextView>();
    reason_->set_name("payroll-revert-reason");
    reason_->set_wrap_mode(Gtk::WRAP_WORD_CHAR);
    reason_->set_accepts_tab(false);
    setAccessibleName(*reason_, std::string(l10n->sMotivo()));
    for (Gtk::Widget* kept : keptFields()) kept->show();
    // Comes before the watches, since render() may hide the bar and a later show_all() would bring
    // it back.
    show_all();

    // Runs and items keep their loading and error states, because render() picks the page's face
    // from them.
    watches_ += followInto(container_, payrollRunsProvider, runs_, [this] { render(); });
    watches_ += followInto(container_, payrollItemsProvider(runId_), items_, [this] { render(); });
    // The user passed in is not used: render() asks isAdmin(), which reads the provider itself.
    // The watch is there so the revert section comes and goes with the role.
    watches_ += container_.listen(authProvider, [this](const std::optional<UserViewModel>&) { render(); });
    // Names are a nicety here, so a plain list is enough; until it arrives the header shows the
    // employee's id.
    watches_ += followKeepingValue(container_, usersStreamProvider, users_, [this] { render(); });
  }

  ~PayrollRunPage() override {
    WidgetLiveness(*this).end();
    // Takes the fields out of the widget tree before the members are destroyed, so that their
    // unique_ptrs are left as the sole owners.
    for (Gtk::Widget* kept : keptFields()) keep(*kept);
  }

 private:
  // Returns a copy, so the caller can hold it across a wait while runs_ is replaced. Empty when
  // the runs have no value or none has this id.
  std::optional<PayrollRun> run() const {
    if (!runs_.hasValue()) return std::nullopt;
    for (const PayrollRun& run : runs_.value()) {
      if (run.id == runId_) return run;
    }
    return std::nullopt;
  }
  // No value gives an empty list, which makes total() work on no lines instead of failing.
  std::vector<PayrollItem> lines() const { return items_.hasValue() ? items_.value() : std::vector<PayrollItem>{}; }
  double total() const { return payrollLinesTotal(lines()); }
  std::string employeeName(const PayrollRun& run) const {
    for (const User& user : users_) {
      if (user.id == run.userId) return user.name;
    }
    // An unknown or not yet loaded user still gets a label, the id.
    return run.userId;
  }
  bool isAdmin() const {
    const std::optional<UserViewModel> user = container_.read(authProvider);
    return user && user->role == UserRole::admin;
  }

  // The fields that keep what is typed across re-renders: the page owns them
  // and takes them out of the widgets a re-render frees.
  std::array<Gtk::Widget*, 3> keptFields() const { return {addAmount_.get(), addDescription_.get(), reason_.get()}; }
  // Does nothing for a field without a parent, so it can be called whether or not the form or the
  // revert section is on screen.
  static void keep(Gtk::Widget& kept) {
    if (Gtk::Container* parent = kept.get_parent()) parent->remove(kept);
  }

  // Rebuilds everything below the page's two boxes from the current fields. It frees the widgets
  // it replaces, so a handler inside one of them must ask through renderSoon().
  void render() {
    const auto l10n = currentL10n();
    // Must come before the clearing: a field still inside the old form would go down with it, and
    // the typed text too.
    for (Gtk::Widget* kept : keptFields()) keep(*kept);
    clearChildren(*body_);
    clearChildren(*bar_);
    // Both streams are needed before anything can be drawn. The bar is hidden as well, since its
    // buttons depend on the status and the total.
    if (runs_.isLoading() || items_.isLoading()) {
      bar_->set_visible(false);
      return faces_->showLoading();
    }
    if (items_.hasError()) {
      bar_->set_visible(false);
      return faces_->showError(items_.error());
    }
    const std::optional<PayrollRun> shown = run();
    // Covers a run that is not in the list, and also runs that came without a value, because run()
    // is empty in both cases.
    if (!shown) {
      bar_->set_visible(false);
      auto* missing = Gtk::make_managed<EmptyState>(
          EmptyState::Options{.icon = IconCodes::receipt, .title = std::string(l10n->errorUnexpected())});
      missing->set_name("payroll-run-missing");
      missing->set_valign(Gtk::ALIGN_CENTER);
      return faces_->showEmpty(*missing);
    }
    const PayrollRun& r = *shown;
    const std::vector<PayrollItem> all = lines();
    // Paid is the state that locks the page: the cards lose their buttons and the form for new
    // lines is left out.
    const bool paid = r.status == PayrollStatus::paid;

    // The header.
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
    header->get_style_context()->add_class("payroll-card");
    auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* name = payrollLabel(employeeName(r), "payroll-title", "payroll-run-employee");
    name->set_line_wrap(false);
    name->set_ellipsize(Pango::ELLIPSIZE_END);
    texts->pack_start(*name, Gtk::PACK_SHRINK);
    texts->pack_start(*payrollLabel(formatShortDate(r.periodStart) + " → " + formatShortDate(r.periodEnd),
                                    "payroll-muted", "payroll-run-period"),
                      Gtk::PACK_SHRINK);
    top->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    top->pack_end(*payrollStatusBadge(r.status, "payroll-run-status"), Gtk::PACK_SHRINK);
    header->pack_start(*top, Gtk::PACK_SHRINK);
    header->pack_start(*stepIndicator(r.status), Gtk::PACK_SHRINK);
    header->pack_start(*payrollLabel(helpText(r.status), "payroll-muted", "payroll-run-help"), Gtk::PACK_SHRINK);
    body_->pack_start(*header, Gtk::PACK_SHRINK);

    // The lines.
    auto* linesBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    linesBox->set_name("payroll-run-lines");
    std::vector<PayrollItem> suggested, manual;
    // Splits the lines in one pass and keeps their order inside a group: with items A suggested, B
    // manual and C suggested, the groups are A, C and B.
    for (const PayrollItem& item : all) (item.suggested ? suggested : manual).push_back(item);
    if (!suggested.empty()) {
      linesBox->pack_start(*payrollSectionHeader(IconCodes::star, std::string(l10n->sLineasAutomaticas()),
                                                 std::string(l10n->sInfoLineasAutomaticas())),
                           Gtk::PACK_SHRINK);
      for (const PayrollItem& item : suggested) linesBox->pack_start(*lineCard(item, paid), Gtk::PACK_SHRINK);
    }
    if (!manual.empty()) {
      linesBox->pack_start(*payrollSectionHeader(IconCodes::notes, std::string(l10n->sLineasManuales()),
                                                 std::string(l10n->sInfoLineasManuales())),
                           Gtk::PACK_SHRINK);
      for (const PayrollItem& item : manual) linesBox->pack_start(*lineCard(item, paid), Gtk::PACK_SHRINK);
    }
    if (all.empty()) {
      auto* hint = payrollLabel(std::string(l10n->sSinNominasDesc()), "payroll-muted", "payroll-run-no-lines");
      hint->set_halign(Gtk::ALIGN_CENTER);
      linesBox->pack_start(*hint, Gtk::PACK_SHRINK);
    }
    body_->pack_start(*linesBox, Gtk::PACK_SHRINK);

    if (!paid) body_->pack_start(*addForm(), Gtk::PACK_SHRINK);

    auto* totalCard = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    totalCard->get_style_context()->add_class("payroll-card");
    totalCard->pack_start(*payrollLabel(std::string(l10n->sTotalNomina()), "payroll-title"), Gtk::PACK_EXPAND_WIDGET);
    // Summed from the same copy of the lines as the cards above, so the total matches what is
    // listed.
    auto* totalMoney = payrollMoney(container_, payrollLinesTotal(all), "headline-small", "payroll-run-total");
    totalMoney->get_style_context()->add_class("payroll-total");
    totalCard->pack_end(*totalMoney, Gtk::PACK_SHRINK);
    body_->pack_start(*totalCard, Gtk::PACK_SHRINK);

    // Reverting is offered to an administrator on a paid run; for other users the section is not
    // built at all.
    if (paid && isAdmin()) body_->pack_start(*revertSection(r), Gtk::PACK_SHRINK);
    body_->show_all();
    faces_->showContent();
    // Runs after the body because the bar needs a run that was found; the early returns above hide
    // the bar instead.
    renderBar(r);
  }

  std::string helpText(PayrollStatus status) const {
    const auto l10n = currentL10n();
    switch (status) {
      case PayrollStatus::draft: return std::string(l10n->sConfirmaNominaAyuda());
      case PayrollStatus::confirmed: return std::string(l10n->sPagoPendienteAyuda());
      case PayrollStatus::paid: return std::string(l10n->sPagoCompletadoAyuda());
    }
    // Reached just for a value outside the three statuses; the switch has no default.
    return {};
  }

  // Compares statuses by their numeric value, so the enumerators must be declared in the order
  // draft, confirmed, paid. A new status in between would need its place in that order and in the
  // array here.
  Gtk::Widget* stepIndicator(PayrollStatus status) {
    const auto l10n = currentL10n();
    auto* steps = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    steps->set_name("payroll-run-steps");
    const std::array<std::pair<PayrollStatus, int>, 3> all{std::pair{PayrollStatus::draft, IconCodes::edit},
                                                          std::pair{PayrollStatus::confirmed, IconCodes::verifiedUser},
                                                          std::pair{PayrollStatus::paid, IconCodes::checkCircle}};
    for (std::size_t i = 0; i < all.size(); ++i) {
      const bool reached = static_cast<int>(all[i].first) <= static_cast<int>(status);
      if (i > 0) {
        // A connector counts as reached once the step before it is passed. For a confirmed run the
        // one after draft is marked, while the one after confirmed is not, although both of those
        // circles are.
        auto* connector = payrollLabel("──", static_cast<int>(all[i - 1].first) < static_cast<int>(status)
                                                 ? "payroll-step-reached"
                                                 : "payroll-step");
        connector->set_valign(Gtk::ALIGN_CENTER);
        steps->pack_start(*connector, Gtk::PACK_SHRINK);
      }
      auto* step = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      auto* circle = Gtk::make_managed<Gtk::Box>();
      circle->get_style_context()->add_class("payroll-step-circle");
      circle->get_style_context()->add_class(reached ? "payroll-step-reached" : "payroll-step");
      circle->set_halign(Gtk::ALIGN_CENTER);
      auto* icon = Gtk::make_managed<IconGlyph>(all[i].second, 16);
      icon->get_style_context()->add_class(reached ? "payroll-step-reached" : "payroll-step");
      circle->pack_start(*icon, Gtk::PACK_SHRINK);
      step->pack_start(*circle, Gtk::PACK_SHRINK);
      // The label marks just the current step, unlike the circles, which stay marked for the steps
      // already passed.
      auto* label = payrollLabel(payrollStatusLabel(all[i].first, *l10n),
                                 all[i].first == status ? "payroll-step-reached" : "payroll-step",
                                 "payroll-step-" + std::string(enumName(all[i].first)));
      step->pack_start(*label, Gtk::PACK_SHRINK);
      steps->pack_start(*step, Gtk::PACK_SHRINK);
    }
    return steps;
  }

  // One card per line, in one of two forms: the amount with edit and delete, or a field with save
  // and cancel. The second form is for the line whose id is in editingLine_, so no more than one
  // id is being edited at a time.
  Gtk::Widget* lineCard(const PayrollItem& item, bool paid) {
    const auto l10n = currentL10n();
    auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    card->set_name("payroll-line-" + item.id);
    card->get_style_context()->add_class("payroll-card");
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    texts->pack_start(*payrollLabel(payrollConceptLabel(item.concept_, *l10n), "payroll-strong"), Gtk::PACK_SHRINK);
    if (item.description && !item.description->empty()) {
      texts->pack_start(*payrollLabel(*item.description, "payroll-muted"), Gtk::PACK_SHRINK);
    }
    card->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    // An empty optional equals no string, so without an edit in progress this is false.
    const bool editing = editingLine_ == item.id;
    if (editing) {
      auto* field = Gtk::make_managed<Gtk::Entry>();
      field->set_name("payroll-line-amount-edit");
      field->set_width_chars(9);
      // Restores the text typed so far, since a redraw makes a new field. It has to precede the
      // filter, which takes the current text as its first accepted one.
      field->set_text(editText_);
      field->set_input_purpose(Gtk::INPUT_PURPOSE_NUMBER);
      filterPayrollAmount(*field);
      // Connected after the filter, so that a refused text has been put back by the time it is
      // read and editText_ receives the accepted one.
      field->signal_changed().connect([this, field] { editText_ = field->get_text(); });
      field->signal_activate().connect([this] { scope_.spawn(saveAmount()); });
      setAccessibleName(*field, std::string(l10n->sMonto()));
      card->pack_start(*field, Gtk::PACK_SHRINK);
      // The card is not in the window yet, so focus waits for the idle loop. The callback is tied
      // to the field and not to the page, because another redraw may free the field first.
      Glib::signal_idle().connect_once(whileAlive(*field, [field] { field->grab_focus(); }));
    } else {
      card->pack_start(*payrollMoney(container_, item.amount, "label-large", "payroll-line-amount-" + item.id),
                       Gtk::PACK_SHRINK);
    }
    if (!paid) {
      if (editing) {
        auto* save = payrollButton("payroll-line-save", IconCodes::check, "");
        save->set_tooltip_text(std::string(l10n->commonSave()));
        setAccessibleName(*save, std::string(l10n->commonSave()));
        save->set_sensitive(!busy_);
        save->signal_clicked().connect([this] { scope_.spawn(saveAmount()); });
        auto* cancel = payrollButton("payroll-line-edit-cancel", IconCodes::close, "");
        cancel->set_tooltip_text(std::string(l10n->commonCancel()));
        setAccessibleName(*cancel, std::string(l10n->commonCancel()));
        // editText_ may keep the old text, as the edit button overwrites it when an edit starts.
        cancel->signal_clicked().connect([this] {
          editingLine_.reset();
          renderSoon();
        });
        card->pack_start(*save, Gtk::PACK_SHRINK);
        card->pack_start(*cancel, Gtk::PACK_SHRINK);
      } else {
        auto* edit = payrollButton("payroll-line-edit-" + item.id, IconCodes::edit, "");
        edit->set_tooltip_text(std::string(l10n->commonEdit()));
        setAccessibleName(*edit, std::string(l10n->commonEdit()));
        edit->set_sensitive(!busy_);
        // Copied for the handlers, because item refers to a vector that is gone when render()
        // returns.
        const std::string id = item.id;
        const double amount = item.amount;
        edit->signal_clicked().connect([this, id, amount] {
          // The id and the starting text are set together, so the redrawn field opens with the
          // line's present amount.
          editingLine_ = id;
          editText_ = payrollNumberText(amount);
          renderSoon();
        });
        auto* remove = payrollButton("payroll-line-delete-" + item.id, IconCodes::deleteOutline, "");
        remove->set_tooltip_text(std::string(l10n->commonDelete()));
        setAccessibleName(*remove, std::string(l10n->commonDelete()));
        // Blocked while a payment is written: the lines it pays must stay as they are.
        remove->set_sensitive(!busy_);
        remove->signal_clicked().connect([this, id] { scope_.spawn(deleteLine(id)); });
        card->pack_start(*edit, Gtk::PACK_SHRINK);
        card->pack_start(*remove, Gtk::PACK_SHRINK);
      }
    }
    return card;
  }

  // Gives either the button that opens the form or the form itself, depending on formOpen_; the
  // caller packs whichever comes back.
  Gtk::Widget* addForm() {
    const auto l10n = currentL10n();
    if (!formOpen_) {
      auto* open = payrollButton("payroll-run-add-line", IconCodes::add, std::string(l10n->sAgregarConcepto()));
      open->set_halign(Gtk::ALIGN_START);
      open->set_sensitive(!busy_);
      open->signal_clicked().connect([this] {
        formOpen_ = true;
        renderSoon();
      });
      return open;
    }
    auto* form = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    form->set_name("payroll-line-form");
    form->get_style_context()->add_class("payroll-card");
    form->pack_start(*payrollLabel(std::string(l10n->sConcepto()), "payroll-muted"), Gtk::PACK_SHRINK);
    auto* concept_ = Gtk::make_managed<Gtk::ComboBoxText>();
    concept_->set_name("payroll-line-concept");
    setAccessibleName(*concept_, std::string(l10n->sConcepto()));
    // The enum name serves as the row id and is turned back by payrollConceptFromDbValue() below,
    // so the two must agree on the spelling of each concept.
    for (PayrollConcept each : kPayrollConcepts) concept_->append(std::string(enumName(each)), payrollConceptLabel(each, *l10n));
    // Restores the choice after a redraw, before the handler is connected, so this is not taken
    // for a new pick.
    concept_->set_active_id(std::string(enumName(chosenConcept_)));
    concept_->signal_changed().connect(
        [this, concept_] { chosenConcept_ = payrollConceptFromDbValue(std::string(concept_->get_active_id())); });
    form->pack_start(*concept_, Gtk::PACK_SHRINK);
    // Possible because render() has taken the field out of the previous form; a GTK widget can
    // have just one parent.
    form->pack_start(*addAmount_, Gtk::PACK_SHRINK);
    form->pack_start(*addDescription_, Gtk::PACK_SHRINK);
    auto* add = payrollButton("payroll-line-add", IconCodes::add, std::string(l10n->commonAdd()), "suggested-action");
    add->signal_clicked().connect([this] { scope_.spawn(addLine()); });
    // Cancelling closes the form but clears nothing, so typed values are there when it is opened
    // again.
    form->pack_start(*cancelThen("payroll-line-cancel", formOpen_, *add), Gtk::PACK_SHRINK);
    return form;
  }

  Gtk::Widget* revertSection(const PayrollRun& r) {
    const auto l10n = currentL10n();
    auto* section = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    section->set_name("payroll-revert-section");
    section->get_style_context()->add_class("payroll-card");
    section->pack_start(*payrollSectionHeader(IconCodes::undo, std::string(l10n->sRevertirPago()),
                                              std::string(l10n->sInfoRevertirPago())),
                        Gtk::PACK_SHRINK);
    section->pack_start(*payrollLabel(std::string(l10n->sRevertirEliminaGasto()), "payroll-muted"), Gtk::PACK_SHRINK);
    section->pack_start(*payrollLabel(std::string(l10n->sMotivo()), "payroll-muted"), Gtk::PACK_SHRINK);
    // Two lines in a frame, as the notes fields of the forms.
    auto* reasonFrame = Gtk::make_managed<Gtk::ScrolledWindow>();
    reasonFrame->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    reasonFrame->set_shadow_type(Gtk::SHADOW_IN);
    reasonFrame->set_min_content_height(22 * 2 + 12);
    reasonFrame->add(*reason_);
    section->pack_start(*reasonFrame, Gtk::PACK_SHRINK);
    auto* revert = payrollButton("payroll-revert", IconCodes::undo, std::string(l10n->sRevertirPago()),
                                 "destructive-action");
    revert->set_halign(Gtk::ALIGN_END);
    revert->set_sensitive(!busy_);
    // The handler captures a copy of the run, as the reference passed in ends with render().
    revert->signal_clicked().connect([this, r] { scope_.spawn(revertPayment(r)); });
    section->pack_start(*revert, Gtk::PACK_SHRINK);
    return section;
  }

  // Fills the bar in one of two forms: the question before a payment, or the ordinary buttons for
  // the status. Expects bar_ to be empty, which render() has seen to.
  void renderBar(const PayrollRun& r) {
    const auto l10n = currentL10n();
    bar_->set_visible(true);
    const double sum = total();
    // The status is tested too: if the run becomes paid while the question is open, the next
    // redraw shows the ordinary bar although payBar_ is still set.
    if (payBar_ && r.status != PayrollStatus::paid) {
      auto* confirmBar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
      confirmBar->set_name("payroll-run-pay-bar");
      confirmBar->pack_start(*payrollLabel(l10n->sPagoRegistradoComoGasto(payrollMoneyText(sum)), "payroll-strong"),
                             Gtk::PACK_SHRINK);
      confirmBar->pack_start(*payrollLabel(std::string(l10n->sPagoBloqueaNomina()), "payroll-muted"), Gtk::PACK_SHRINK);
      auto* pay = payrollButton("payroll-run-pay-confirm", IconCodes::attachMoney, std::string(l10n->sConfirmarPago()),
                                "suggested-action");
      pay->signal_clicked().connect([this] { scope_.spawn(payRun()); });
      confirmBar->pack_start(*cancelThen("payroll-run-pay-cancel", payBar_, *pay), Gtk::PACK_SHRINK);
      bar_->pack_start(*confirmBar, Gtk::PACK_EXPAND_WIDGET);
      bar_->show_all();
      return;
    }
    if (r.status != PayrollStatus::confirmed) {
      auto* help = payrollLabel(helpText(r.status), "payroll-muted");
      help->set_line_wrap(true);
      bar_->pack_start(*help, Gtk::PACK_EXPAND_WIDGET);
    } else {
      // An empty box takes the place of the help text and keeps the buttons at the far end.
      bar_->pack_start(*Gtk::make_managed<Gtk::Box>(), Gtk::PACK_EXPAND_WIDGET);
    }
    auto* pdf = payrollButton("payroll-run-pdf", IconCodes::pictureAsPdf, std::string(l10n->sDescargarPdf()));
    pdf->signal_clicked().connect([this] { scope_.spawn(downloadPdf()); });
    bar_->pack_start(*pdf, Gtk::PACK_SHRINK);
    if (r.status != PayrollStatus::paid) {
      // A draft can be paid too, but there the highlight belongs to the confirm button; once the
      // run is confirmed it moves to this one.
      auto* pay = payrollButton("payroll-run-pay", IconCodes::attachMoney, std::string(l10n->sPagarNomina()),
                                r.status == PayrollStatus::confirmed ? "suggested-action" : nullptr);
      // A total of zero or less leaves the button off, for instance on a run without lines.
      pay->set_sensitive(!busy_ && sum > 0);
      // Writes nothing yet: it opens the question, and the payment starts from the button there.
      pay->signal_clicked().connect([this] {
        payBar_ = true;
        renderSoon();
      });
      bar_->pack_start(*pay, Gtk::PACK_SHRINK);
    }
    if (r.status == PayrollStatus::draft) {
      auto* confirm = payrollButton("payroll-run-confirm", IconCodes::check, std::string(l10n->sConfirmar()),
                                    "suggested-action");
      confirm->set_sensitive(!busy_);
      confirm->signal_clicked().connect([this] { scope_.spawn(confirmRun()); });
      bar_->pack_start(*confirm, Gtk::PACK_SHRINK);
    }
    bar_->show_all();
  }

  // After the handler that asks for it: a re-render replaces its widget.
  void renderSoon() { Glib::signal_idle().connect_once(whileAlive(*this, [this] { render(); })); }

  // A bar's "Cancel", which closes what `open` keeps shown, then `action`;
  // both wait while a write runs.
  Gtk::Box* cancelThen(const std::string& cancelName, bool& open, Gtk::Button& action) {
    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* cancel = Gtk::make_managed<Gtk::Button>(std::string(currentL10n()->commonCancel()));
    cancel->set_name(cancelName);
    cancel->set_relief(Gtk::RELIEF_NONE);
    cancel->set_sensitive(!busy_);
    // Holds a reference to the caller's flag beyond this call, so open has to be a field of the
    // page, as formOpen_ and payBar_ are; a local variable would dangle.
    cancel->signal_clicked().connect([this, &open] {
      open = false;
      renderSoon();
    });
    action.set_sensitive(!busy_);
    // pack_end fills from the far end, so the action packed first stands outermost and the cancel
    // button before it.
    buttons->pack_end(action, Gtk::PACK_SHRINK);
    buttons->pack_end(*cancel, Gtk::PACK_SHRINK);
    return buttons;
  }

  // A step of the page: busy while it writes, its message shown after.
  Task<PayrollStepOutcome> step(Task<PayrollStepOutcome> writing, bool blocks = true) {
    WidgetLiveness liveness(*this);
    // With blocks false the step leaves busy_ alone, so the page's other buttons stay usable
    // during the write.
    if (blocks) {
      busy_ = true;
      renderSoon();
    }
    // Kept in a local so the outcome can still be returned if the page has gone in the meantime;
    // the callers check for that themselves.
    const PayrollStepOutcome outcome = co_await std::move(writing);
    if (liveness.alive()) {
      // A step that did not raise the flag must not lower it: a deletion that ends during a
      // payment would otherwise free the buttons before the payment is written.
      if (blocks) busy_ = false;
      if (!outcome.message.empty()) {
        if (Gtk::Widget* shown = liveness.mounted()) showTarvexSnackbar(*shown, outcome.message);
      }
      renderSoon();
    }
    co_return outcome;
  }

  std::shared_ptr<PayrollOperations> operations() { return container_.read(payrollOperationsProvider); }

  Task<void> confirmRun() {
    // A click may already be on its way when the redraw that turns the button off is still waiting
    // in the idle loop, so the flag is tested here as well.
    if (busy_) co_return;
    auto stepping = step(operations()->confirm(runId_));
    co_await std::move(stepping);
  }

  Task<void> addLine() {
    // Needed beside the button's own state, because Enter in the amount field gets here without
    // the button.
    if (busy_) co_return;
    WidgetLiveness liveness(*this);
    auto stepping = step(operations()->addLine(runId_, chosenConcept_, addAmount_->get_text(),
                                               addDescription_->get_text()));
    const PayrollStepOutcome outcome = co_await std::move(stepping);
    // A step that was not done leaves the form open with its text, so the user can correct it and
    // try again.
    if (outcome.done && liveness.alive()) {
      formOpen_ = false;
      // Back to the same concept a new page starts with, so the next line does not inherit this
      // one's.
      chosenConcept_ = PayrollConcept::manual;
      addAmount_->set_text("");
      addDescription_->set_text("");
      renderSoon();
    }
  }

  Task<void> saveAmount() {
    // Without an edited line there is no id to write to; this also stops an Enter that arrives
    // after the edit was closed.
    if (busy_ || !editingLine_) co_return;
    WidgetLiveness liveness(*this);
    auto stepping = step(operations()->changeAmount(*editingLine_, editText_));
    const PayrollStepOutcome outcome = co_await std::move(stepping);
    // On failure the field stays open with the typed amount, next to the message that step() has
    // shown.
    if (outcome.done && liveness.alive()) {
      editingLine_.reset();
      editText_.clear();
      renderSoon();
    }
  }

  // The id comes by value because a redraw may free the button whose handler held it while the
  // deletion is still running.
  Task<void> deleteLine(std::string id) {
    if (busy_) co_return;
    // Does not block the page, but the guard above still keeps a deletion from starting during a
    // blocking write.
    auto stepping = step(operations()->deleteLine(std::move(id)), false);
    co_await std::move(stepping);
  }

  Task<void> payRun() {
    if (busy_) co_return;
    WidgetLiveness liveness(*this);
    auto stepping = step(operations()->pay(runId_));
    const PayrollStepOutcome outcome = co_await std::move(stepping);
    // If the payment was not done, the question stays open and the payment can be tried again from
    // there.
    if (outcome.done && liveness.alive()) {
      payBar_ = false;
      renderSoon();
    }
  }

  // Owns its copy of the run: the redraw that step() asks for frees the button along with the copy
  // in its handler.
  Task<void> revertPayment(PayrollRun r) {
    if (busy_) co_return;
    WidgetLiveness liveness(*this);
    const std::string reason = reason_->get_buffer()->get_text();
    auto stepping = step(operations()->revert(std::move(r), reason));
    const PayrollStepOutcome outcome = co_await std::move(stepping);
    // No further redraw is asked for, as the buffer updates its own view. A failed revert keeps
    // the reason for the next try.
    if (outcome.done && liveness.alive()) reason_->get_buffer()->set_text("");
  }

  // Neither tests nor sets busy_, so a document can be made while a write runs. It uses the run
  // and the lines as they are at the click.
  Task<void> downloadPdf() {
    WidgetLiveness liveness(*this);
    const std::optional<PayrollRun> shown = run();
    // The run may have left the list since the button was drawn.
    if (!shown) co_return;
    try {
      auto saving = downloadPayrollPdf(container_, employeeName(*shown), lines(), *shown);
      co_await std::move(saving);
    } catch (const OperationCancelled&) {
      // Passed on so that a cancelled download is not reported as an error.
      throw;
    } catch (...) {
      if (Gtk::Widget* mounted = liveness.mounted()) {
        showTarvexSnackbar(*mounted, std::string(currentL10n()->errorUnexpected()));
      }
    }
  }

  ProviderContainer& container_;
  std::string runId_;
  AsyncContent* faces_ = nullptr;
  AsyncValue<std::vector<PayrollRun>> runs_ = AsyncValue<std::vector<PayrollRun>>::loading();
  AsyncValue<std::vector<PayrollItem>> items_ = AsyncValue<std::vector<PayrollItem>>::loading();
  std::vector<User> users_;
  PayrollConcept chosenConcept_ = PayrollConcept::manual;
  bool formOpen_ = false;
  bool payBar_ = false;
  // True while a blocking step is being written. The buttons read it when they are built, so a
  // change shows after a redraw, which step() requests both times.
  bool busy_ = false;
  // The line being edited, by id and not by position, so the edit stays with its line when the
  // list changes.
  std::optional<std::string> editingLine_;
  // The text of the amount field, mirrored here because the field itself does not survive a
  // redraw.
  std::string editText_;
  Gtk::Box* body_ = nullptr;
  Gtk::Box* bar_ = nullptr;
  // These three are outside GTK's managed ownership; render() and the destructor have to detach
  // them before their parents go.
  std::unique_ptr<Gtk::Entry> addAmount_;
  std::unique_ptr<Gtk::Entry> addDescription_;
  std::unique_ptr<Gtk::TextView> reason_;
  SubscriptionBag watches_;
  // The last field, so it is destroyed first, before the entries and texts that its coroutines
  // read.
  AsyncScope scope_;
};

}  // namespace

// With replacing true the run's page takes the place of the top one, as after creating a run, so
// the finished form is not left beneath it; otherwise it opens over the current page.
void openPayrollRun(PayrollPages& pages, ProviderContainer& container, const std::string& runId, bool replacing) {
  const std::string title(currentL10n()->sNomina());
  // Copies the id, because the parameter is a reference that may not outlast this call, and refers
  // to the container, which has to outlive the builder.
  auto build = [&container, runId] { return Gtk::make_managed<PayrollRunPage>(container, runId); };
  if (replacing) {
    pages.replaceTop(title, build);
  } else {
    pages.open(title, build);
  }
}

}  // namespace tarvex
