// SPDX-License-Identifier: MIT
#include "features/users/user_form_dialog.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/streams/subscription.h"
#include "data/enums/enum_support.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/enum_combo_box.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/common/forms/unsaved_changes_guard.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/step_failure.h"
#include "features/common/layout/chips.h"
#include "features/common/theme/component_css.h"
#include "features/users/reason_dialog.h"
#include "presentation/icons/icon_codes.h"
#include "repositories/areas/area_providers.h"

namespace tarvex {
namespace {

// Builds the dialog that creates or edits a user around one shared form model. UserFormBody
// redraws from two sources: the model's state stream drives the area section and the footer
// through render(), while the areas provider drives the chips through renderAreas(). Either may
// come first, so both call refreshChips(), which copies the model's chosen ids onto whatever chips
// exist. A save goes from the footer button through an idle call to startSave() and the save()
// coroutine, which may ask for a reason first and closes the dialog with true on success.
const ComponentCss userFormCss("user-form", R"(
.user-form-heading { color: @text_primary; font-weight: 600; }
.user-form-notice { color: @error; font-size: 12px; }
.user-form-caption { color: @text_secondary; font-size: 12px; }
.user-form-field-label { color: @on_surface_variant; font-size: 12px; }
)");

constexpr UserRole kRoles[] = {UserRole::admin, UserRole::manager, UserRole::cashier, UserRole::waiter,
                               UserRole::areaWorker};

// The body and its life: the model, the areas, the footer that follows the
// form's state and the save in flight.
class UserFormBody : public Gtk::Box {
 public:
  // The param decides in the model whether this is an edit or a new user; the rest of the body
  // asks model_->editing(). The handle is kept so that both Cancel and a finished save can close
  // the dialog.
  UserFormBody(ProviderContainer& container, std::optional<UpsertUserParam> param, DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
        container_(container),
        dialog_(std::move(dialog)),
        model_(std::make_shared<UserFormNotifier>(container, std::move(param))) {
    set_name("user-form");
    const auto l10n = currentL10n();
    pack_start(*Gtk::make_managed<TarvexTextInput>(
                   model_->name(), TarvexTextInputOptions{.name = "user-form-name", .label = std::string(l10n->sNombre2()),
                                                          // Enter in the last field saves.
                                                          .action = model_->editing() ? TextInputAction::none
                                                                                      : TextInputAction::next,
                                                          .autofocus = true}),
               Gtk::PACK_SHRINK);
    // Only a new user gets a password field. When editing, the name is the sole text input, which
    // is why its action differs above.
    if (!model_->editing()) {
      pack_start(*Gtk::make_managed<TarvexTextInput>(
                     model_->password(), TarvexTextInputOptions{.name = "user-form-password",
                                                                .label = std::string(l10n->sContrasena()),
                                                                .isPassword = true}),
                 Gtk::PACK_SHRINK);
    }
    auto* roleBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    auto* roleLabel = Gtk::make_managed<Gtk::Label>(std::string(l10n->sRol()));
    roleLabel->set_xalign(0);
    roleLabel->get_style_context()->add_class("user-form-field-label");
    // The choice goes to the model alone; the area section follows when the resulting state
    // reaches render().
    roles_ = enumComboBox<UserRole>("user-form-role", kRoles, model_->role(),
                                    [this](UserRole role) { model_->chooseRole(role); });
    roleBox->pack_start(*roleLabel, Gtk::PACK_SHRINK);
    roleBox->pack_start(*roles_, Gtk::PACK_SHRINK);
    pack_start(*roleBox, Gtk::PACK_SHRINK);

    areas_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    areas_->set_name("user-form-areas");
    auto* heading = Gtk::make_managed<Gtk::Label>(std::string(l10n->sAreasAsignadas()));
    heading->set_xalign(0);
    heading->get_style_context()->add_class("user-form-heading");
    areas_->pack_start(*heading, Gtk::PACK_SHRINK);
    // A box of its own for the part that renderAreas() replaces, so the heading and the notice
    // around it survive each reload.
    areaContent_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    areas_->pack_start(*areaContent_, Gtk::PACK_SHRINK);
    notice_ = Gtk::make_managed<Gtk::Label>(std::string(l10n->sSeleccionaAlMenosUnArea()));
    notice_->set_name("user-form-area-notice");
    notice_->set_xalign(0);
    notice_->get_style_context()->add_class("user-form-notice");
    areas_->pack_start(*notice_, Gtk::PACK_SHRINK);
    // A show_all() on an ancestor passes over this section, so whether it appears is decided by
    // render().
    areas_->set_no_show_all(true);
    pack_start(*areas_, Gtk::PACK_SHRINK);

    // Not packed into this box: showUserFormDialog() hands it to the dialog as the footer. It has
    // to exist before the first render(), which fills it.
    footerHolder_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    states_ = model_->stream().listen([this](const UserFormState& state) { render(state); });
    areaWatch_ = container_.listen(
        getAreasProvider, [this](const AsyncValue<std::vector<Area>>& areas) { renderAreas(areas); }, {}, true);
    // Draws the current state once everything above is built, without waiting for the model's next
    // change.
    render(model_->state());
  }

  Gtk::Widget& footerHolder() { return *footerHolder_; }
  const std::shared_ptr<UserFormNotifier>& model() const { return model_; }

 private:
  // The footer is rebuilt for every state because its label, spinner and disabled flag are fixed
  // when it is made. With a valid form and a save running, the button is both loading and
  // disabled, which blocks a second save; with an invalid form it is disabled without the spinner.
  void render(const UserFormState& state) {
    areas_->set_visible(state.showsAreas);
    if (state.showsAreas) areas_->show_all();
    notice_->set_visible(state.showsAreas && state.noAreaChosen);
    refreshChips();
    clearChildren(*footerHolder_);
    const auto l10n = currentL10n();
    const bool editing = model_->editing();
    auto* footer = makeDialogFooter(
        {cancelDialogAction([dialog = dialog_] { dialog.close(); }, "user-form-cancel"),
         TarvexDialogAction{.label = std::string(editing ? l10n->commonSave() : l10n->commonCreate()),
                            // After the press: the save rebuilds this footer.
                            .onPressed =
                                [this] { Glib::signal_idle().connect_once(sigc::mem_fun(*this, &UserFormBody::startSave)); },
                            .kind = TarvexDialogActionKind::primary,
                            .icon = editing ? IconCodes::save : IconCodes::add,
                            .loading = state.saving,
                            .disabled = !state.valid || state.saving,
                            .name = "user-form-save"}});
    footerHolder_->pack_start(*footer, Gtk::PACK_EXPAND_WIDGET);
    footerHolder_->show_all();
  }

  // Replaces the area list with one of three views: a progress bar while loading, a text on an
  // error or an empty list, or one chip per area.
  void renderAreas(const AsyncValue<std::vector<Area>>& areas) {
    clearChildren(*areaContent_);
    // The chips were children of the content just cleared, so their raw pointers must go with
    // them, or refreshChips() would follow stale ones.
    chips_.clear();
    const auto l10n = currentL10n();
    if (areas.isLoading()) {
      auto* progress = Gtk::make_managed<Gtk::ProgressBar>();
      progress->set_size_request(-1, 24);
      progress->pulse();
      // hasError() is tested first, so value() is read only when there is no error.
      areaContent_->pack_start(*progress, Gtk::PACK_SHRINK);
    } else if (areas.hasError() || areas.value().empty()) {
      auto* text = Gtk::make_managed<Gtk::Label>(std::string(
          areas.hasError() ? l10n->sErrorAlCargarAreas() : l10n->sNoHayAreasDisponiblesCreaAreasPrimeroDesde()));
      text->set_xalign(0);
      text->set_line_wrap(true);
      text->get_style_context()->add_class(areas.hasError() ? "user-form-notice" : "user-form-caption");
      areaContent_->pack_start(*text, Gtk::PACK_SHRINK);
    } else {
      auto* flow = Gtk::make_managed<Gtk::FlowBox>();
      flow->set_selection_mode(Gtk::SELECTION_NONE);
      flow->set_column_spacing(8);
      flow->set_row_spacing(8);
      for (const Area& area : areas.value()) {
        // The click handler outlives this loop and the list it walks, so it keeps a copy of the
        // id.
        const std::string id = area.id;
        // Every chip starts unselected; refreshChips() below sets the real selection, which
        // therefore survives a reload of the areas.
        auto* chip = Gtk::make_managed<TarvexFilterChip>(area.name, false, [this, id] { toggle(id); });
        chip->set_name("user-form-area-" + id);
        chips_.emplace_back(id, chip);
        flow->add(*chip);
      }
      areaContent_->pack_start(*flow, Gtk::PACK_SHRINK);
    }
    refreshChips();
    if (areas_->get_visible()) areas_->show_all();
  }

  // Passes the model the opposite of the present choice: with "a" chosen, toggling "a" sends false
  // and toggling "b" sends true. The chips are then set from the model, not from the click, so
  // they show what the model accepted.
  void toggle(const std::string& id) {
    const std::vector<std::string> chosen = model_->areaIds();
    model_->toggleArea(id, std::find(chosen.begin(), chosen.end(), id) == chosen.end());
    refreshChips();
  }

  void refreshChips() {
    const std::vector<std::string> chosen = model_->areaIds();
    for (auto& [id, chip] : chips_) chip->setSelected(std::find(chosen.begin(), chosen.end(), id) != chosen.end());
  }

  // Runs the save in the body's own scope, tying it to this widget, unlike a free spawn.
  void startSave() { scope_.spawn(save()); }

  // An edit that needs a justification asks for it before anything is written; a new user is saved
  // with no reason. The dialog closes only when the model reports success, so a false result
  // leaves the form open with its input.
  Task<void> save() {
    // Taken before the first co_await, since the widget may be gone by the time a failure is
    // caught.
    WidgetLiveness liveness(*this);
    try {
      std::optional<std::string> reason;
      if (model_->editing() && userWritesNeedReason(container_)) {
        auto asking = askChangeReason(*this);
        reason = co_await std::move(asking);
        // No reason means the user cancelled the question: nothing is saved and the form stays
        // open.
        if (!reason) co_return;
      }
      auto saving = model_->save(std::move(reason));
      if (co_await std::move(saving)) dialog_.close(true);
    } catch (...) {
      showStepFailure(liveness);
    }
  }

  ProviderContainer& container_;
  DialogHandle<bool> dialog_;
  std::shared_ptr<UserFormNotifier> model_;
  Gtk::ComboBoxText* roles_ = nullptr;
  Gtk::Box* areas_ = nullptr;
  Gtk::Box* areaContent_ = nullptr;
  Gtk::Label* notice_ = nullptr;
  Gtk::Box* footerHolder_ = nullptr;
  // Area id and chip in pairs. The widgets belong to the flow box, so this list is valid only
  // until the area content is next cleared.
  std::vector<std::pair<std::string, TarvexFilterChip*>> chips_;
  Subscription states_;
  Subscription areaWatch_;
  // Members are destroyed in reverse order, so the scope goes first, before the subscriptions, the
  // model and the dialog handle that save() uses.
  AsyncScope scope_;
};

}  // namespace

void showUserFormDialog(Gtk::Widget& context, ProviderContainer& container, std::optional<UpsertUserParam> param) {
  const auto l10n = currentL10n();
  const std::string title(param ? l10n->sEditarUsuario() : l10n->sAgregarUsuario());
  // The builder captures the locals by reference and moves param out, so it has to run once and
  // before this function returns.
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<UserFormBody>(container, std::move(param), handle);
    // The guard's check holds the model weakly, so it does not prolong the form's life; once the
    // model is gone it reports no unsaved changes.
    std::weak_ptr<UserFormNotifier> model = body->model();
    auto* guard = Gtk::make_managed<UnsavedChangesGuard>(
        [model] {
          auto held = model.lock();
          return held && held->tracker()->isDirty();
        },
        *body);
    return makeResponsiveDialog(title, std::nullopt, *guard, &body->footerHolder(), DialogSize::large, true);
  });
}

}  // namespace tarvex
