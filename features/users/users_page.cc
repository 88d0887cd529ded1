// SPDX-License-Identifier: MIT
#include "features/users/users_page.h"

#include <glibmm/main.h>
#include <glibmm/ustring.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/stack.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/step_failure.h"
#include "features/common/layout/buttons.h"
#include "features/common/layout/chips.h"
#include "features/common/layout/margins.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "features/profile/password_dialogs.h"
#include "features/users/reason_dialog.h"
#include "features/users/user_form_dialog.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/users/user_form_model.h"
#include "presentation/users/users_search.h"
#include "repositories/users/user_providers.h"

namespace tarvex {
namespace {

// Builds the account list page, redraws it from a search provider and opens the dialogs that
// create, edit, inspect and delete accounts. Typing only writes the query provider; nothing here
// filters rows. States come back through the listener on usersSearchProvider, and render rebuilds
// the whole list for each one. Row handlers keep their own copy of the user, so a later click does
// not depend on the value render was given. A delete goes from confirmation through an optional
// reason prompt to the provider, as a coroutine held by scope_. The width below is where
// on_size_allocate switches the summary column.
constexpr int kUsersWideWidth = 1024;

const ComponentCss usersCss("users-page", R"(
.users-page { background-color: @surface; }
.user-row { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 12px; padding: 12px; }
.user-initial { background-color: @primary_container; color: @on_primary_container; border-radius: 20px;
  min-width: 40px; min-height: 40px; font-weight: 600; }
.user-row-name { color: @text_primary; font-weight: 600; }
.user-row-modules { color: @text_secondary; font-size: 12px; }
.user-edit { color: @primary; }
.user-delete { color: @error; }
.users-error { color: @error; }
.users-summary-card { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 12px; padding: 16px; }
.users-summary-title { color: @text_primary; font-weight: 700; }
.user-detail-band { background-color: @primary_container; color: @on_primary_container; border-radius: 12px; padding: 12px; }
.user-detail-label { color: @on_surface_variant; font-size: 12px; }
)");

// Goes through Glib::ustring so that substr counts characters, not bytes: "álvaro" gives "Á",
// where the same call on std::string would cut the two-byte letter in half. An empty name gives
// "?".
std::string initialOf(const std::string& name) {
  if (name.empty()) return "?";
  const Glib::ustring text(name);
  return text.substr(0, 1).uppercase();
}

// The label is managed, so the caller must pack it into a container, which then owns it. A null
// cssClass adds no class and an empty name sets no widget name. Text is left-aligned; callers that
// want it centred or right-aligned set xalign again afterwards.
Gtk::Label* styledLabel(const std::string& text, const char* cssClass, const std::string& name = {}) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  if (cssClass != nullptr) label->get_style_context()->add_class(cssClass);
  if (!name.empty()) label->set_name(name);
  return label;
}

// Callers pass a real class name: it goes into the class list without the null test that
// styledLabel makes.
Gtk::Button* iconButton(int icon, const std::string& name, const char* cssClass, const std::string& tooltip) {
  return flatIconButton(icon, name, tooltip, {.size = 20, .classes = {cssClass}});
}

}  // namespace

// All widgets are built before the listeners at the end are attached, because render writes to
// list_, results_ and count_ and needs them from its first call.
UsersPage::UsersPage(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container) {
  set_name("users-page");
  get_style_context()->add_class("users-page");
  const auto l10n = currentL10n();

  search_ = Gtk::make_managed<Gtk::Entry>();
  search_->set_name("users-search");
  search_->set_placeholder_text(std::string(l10n->sBuscarUsuarios()));
  search_->set_icon_from_icon_name("edit-find-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  search_->set_icon_from_icon_name("edit-clear-symbolic", Gtk::ENTRY_ICON_SECONDARY);
  setMargins(*search_, 8);
  // Runs for every edit of the text, including the one the clear icon makes below.
  search_->signal_changed().connect(
      [this] { container_.read(usersSearchQueryProvider.notifier())->set(std::string(search_->get_text())); });
  // Both icons emit this signal, and the search icon at the start is only decoration. When there
  // was text, emptying the entry also fires the changed handler above, so the query is set to an
  // empty string by that route too.
  search_->signal_icon_release().connect([this](Gtk::EntryIconPosition position, const GdkEventButton*) {
    if (position != Gtk::ENTRY_ICON_SECONDARY) return;
    container_.read(usersSearchQueryProvider.notifier())->clear();
    search_->set_text("");
  });
  pack_start(*search_, Gtk::PACK_SHRINK);

  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  // Without horizontal scrolling the scroller takes its minimum width from the rows, so a row has
  // to be able to shrink; makeRow ellipsizes the name for that reason.
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  list_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  list_->set_name("users-list");
  list_->set_margin_start(16);
  list_->set_margin_top(16);
  list_->set_margin_end(8);
  // The create button is laid over this area, not beside it; the large bottom margin keeps blank
  // space after the last row.
  list_->set_margin_bottom(96);
  scroller->add(*list_);
  auto* empty = Gtk::make_managed<EmptyInfo>(
      EmptyInfo::Options{.icon = IconCodes::search, .text = std::string(l10n->sNoSeEncontraronUsuarios())});
  // The scroller is just one of the views results_ can show. render picks between it and the
  // loading, error and empty views.
  results_ = Gtk::make_managed<AsyncContent>(*scroller, AsyncContent::Options{.name = "users", .empty = empty});
  row->pack_start(*results_, Gtk::PACK_EXPAND_WIDGET);

  summary_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  summary_->set_name("users-summary");
  summary_->set_size_request(300, -1);
  summary_->set_margin_start(8);
  summary_->set_margin_top(16);
  summary_->set_margin_end(16);
  summary_->set_margin_bottom(96);
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  card->get_style_context()->add_class("users-summary-card");
  card->pack_start(*styledLabel(std::string(l10n->sResumen()), "users-summary-title"), Gtk::PACK_SHRINK);
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  line->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::people, 20), Gtk::PACK_SHRINK);
  line->pack_start(*styledLabel(std::string(l10n->sUsuario()), "user-detail-label"), Gtk::PACK_EXPAND_WIDGET);
  // Kept as a member because render rewrites the number for each state.
  count_ = styledLabel("0", "users-summary-title", "users-summary-count");
  line->pack_start(*count_, Gtk::PACK_SHRINK);
  card->pack_start(*line, Gtk::PACK_SHRINK);
  summary_->pack_start(*card, Gtk::PACK_SHRINK);
  // Keeps the show_all at the end of the constructor from showing the column, so it starts hidden,
  // in line with wide_ starting as false.
  summary_->set_no_show_all(true);
  row->pack_start(*summary_, Gtk::PACK_SHRINK);
  overlay->add(*row);

  // Passing no account makes the form create a new one; the edit button in makeRow passes one.
  addCornerButton(*overlay, IconCodes::add, std::string(l10n->sNuevoUsuario()), "users_create",
                  [this] { showUserFormDialog(*this, container_); });
  pack_start(*overlay, Gtk::PACK_EXPAND_WIDGET);
  show_all();

  // Nothing reacts to the query here. The subscription is simply held for the life of the page,
  // beside the search handlers that read the same provider's notifier.
  query_ = container_.listen(usersSearchQueryProvider, [](const std::string&) {});
  users_ = container_.listen(
      usersSearchProvider, [this](const AsyncValue<std::vector<UserViewModel>>& users) { render(users); }, {}, true);
}

// Members are destroyed in reverse order of declaration: scope_ first, then the two subscriptions,
// and only after them the Gtk::Box base with the child widgets that render draws into.
UsersPage::~UsersPage() = default;

// Acts only when the width crosses the threshold: 1023 is narrow and 1024 is wide, while going
// from 1100 to 1200 returns early. A page that starts narrow matches the initial false and changes
// nothing.
void UsersPage::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const bool wide = allocation.get_width() >= kUsersWideWidth;
  if (wide == wide_) return;
  wide_ = wide;
  // Not while allocating: the summary's own size would join this layout.
  Glib::signal_idle().connect_once(whileAlive(*this,
      [this] {
        // Reads wide_ when the idle runs, not when it was queued, so two crossings in quick
        // succession both settle on the latest width.
        summary_->set_visible(wide_);
        if (wide_) summary_->show_all();
      }));
}

// Clears the rows before looking at the state, so none from an earlier result stay behind a
// loading or error view. The value is read only once loading and error have been ruled out.
void UsersPage::render(const AsyncValue<std::vector<UserViewModel>>& users) {
  clearChildren(*list_);
  const auto l10n = currentL10n();
  if (users.isLoading()) {
    results_->showLoading();
    // Resets the number so that the summary does not keep the count of a result that is no longer
    // listed.
    count_->set_text("0");
    return;
  }
  if (users.hasError()) {
    auto* error = styledLabel(std::string(l10n->sErrorAlCargarLosUsuarios()), "users-error", "users-error");
    // Overrides the left alignment from styledLabel, as this label stands alone in the view.
    error->set_xalign(0.5);
    results_->showErrorView(*error);
    count_->set_text("0");
    return;
  }
  // Counts the users in this search state, which are the rows built below: three matches show "3".
  count_->set_text(std::to_string(users.value().size()));
  if (users.value().empty()) {
    results_->showEmpty();
    return;
  }
  for (const UserViewModel& user : users.value()) list_->pack_start(*makeRow(user), Gtk::PACK_SHRINK);
  // The rows are created after the constructor's show_all has run, so they have to be shown here.
  list_->show_all();
  results_->showContent();
}

// Builds one managed row, which the caller must pack. Widget names carry the user's id, so two
// accounts with the same name still have distinct widgets.
Gtk::Widget* UsersPage::makeRow(const UserViewModel& user) {
  const auto l10n = currentL10n();
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_name("user-item-" + user.id);
  row->get_style_context()->add_class("user-row");
  // The tap area opens the details; the two buttons beside it keep their
  // own clicks.
  auto* tap = Gtk::make_managed<Gtk::EventBox>();
  tap->set_name("user-row-" + user.id);
  auto* summary = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* initial = Gtk::make_managed<Gtk::Label>(initialOf(user.name));
  initial->set_name("user-initial-" + user.id);
  initial->get_style_context()->add_class("user-initial");
  initial->set_valign(Gtk::ALIGN_CENTER);
  summary->pack_start(*initial, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* name = styledLabel(user.name, "user-row-name");
  name->set_ellipsize(Pango::ELLIPSIZE_END);
  texts->pack_start(*name, Gtk::PACK_SHRINK);
  texts->pack_start(*styledLabel(l10n->sModulosConAccesoArg0(static_cast<int>(user.modules.size())), "user-row-modules"),
                    Gtk::PACK_SHRINK);
  texts->set_valign(Gtk::ALIGN_CENTER);
  summary->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  tap->add(*summary);
  // Boxes and labels have no input window of their own, so the event box receives the release.
  // Returning false for buttons other than the first lets the event travel on. The user is
  // captured by value because the reference belongs to the state render was called with.
  tap->signal_button_release_event().connect([this, user](GdkEventButton* event) {
    if (event->button != 1) return false;
    openDetails(user);
    return true;
  });
  row->pack_start(*tap, Gtk::PACK_EXPAND_WIDGET);
  auto* edit = iconButton(IconCodes::edit, "user-edit-" + user.id, "user-edit", std::string(l10n->sEditarUsuario()));
  // The form starts from the account as it was when this row was built.
  edit->signal_clicked().connect(
      [this, user] { showUserFormDialog(*this, container_, UpsertUserParam::fromUserViewModel(user)); });
  row->pack_start(*edit, Gtk::PACK_SHRINK);
  auto* remove = iconButton(IconCodes::remove, "user-delete-" + user.id, "user-delete", std::string(l10n->sEliminarUsuario()));
  remove->signal_clicked().connect([this, user] { askDelete(user); });
  row->pack_start(*remove, Gtk::PACK_SHRINK);
  return row;
}

// The body builder copies the user and the footer builder copies only the id, so neither needs the
// reference after this method returns. Nothing waits for the dialog, and its result is dropped.
void UsersPage::openDetails(const UserViewModel& user) {
  const auto l10n = currentL10n();
  // Capturing this reference by reference binds to the ProviderContainer itself, not to a local,
  // so the password action can still use it after openDetails has returned.
  ProviderContainer& container = container_;
  auto ignored = showResponsiveDialog<bool>(
      *this, user.name,
      [user](const DialogHandle<bool>&) -> Gtk::Widget* {
        const auto texts = currentL10n();
        auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
        body->set_name("user-details");
        auto* band = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
        band->get_style_context()->add_class("user-detail-band");
        band->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::person, 24), Gtk::PACK_SHRINK);
        band->pack_start(*styledLabel(user.name, "user-row-name"), Gtk::PACK_EXPAND_WIDGET);
        body->pack_start(*band, Gtk::PACK_SHRINK);
        auto* detail = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
        detail->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::person, 20), Gtk::PACK_SHRINK);
        detail->pack_start(*styledLabel(std::string(texts->sUsuario()), "user-detail-label"), Gtk::PACK_EXPAND_WIDGET);
        auto* value = styledLabel(user.name, nullptr);
        value->set_xalign(1);
        // Lets a long name grow downwards instead of widening the dialog.
        value->set_line_wrap(true);
        detail->pack_start(*value, Gtk::PACK_SHRINK);
        body->pack_start(*detail, Gtk::PACK_SHRINK);
        body->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
        auto* modulesLine = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
        modulesLine->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::tiles, 20), Gtk::PACK_SHRINK);
        modulesLine->pack_start(*styledLabel(std::string(texts->sModulosConAcceso()), "user-detail-label"),
                                Gtk::PACK_EXPAND_WIDGET);
        body->pack_start(*modulesLine, Gtk::PACK_SHRINK);
        auto* chips = Gtk::make_managed<Gtk::FlowBox>();
        chips->set_name("user-details-modules");
        chips->set_selection_mode(Gtk::SELECTION_NONE);
        chips->set_column_spacing(8);
        chips->set_row_spacing(8);
        chips->set_margin_start(28);
        chips->set_halign(Gtk::ALIGN_START);
        // Asks for at least two chips on a line even when the dialog is narrow, so five modules
        // take at most three lines.
        chips->set_min_children_per_line(2);
        chips->set_max_children_per_line(32);
        for (const TarvexModules module : user.modules) {
          auto* chip = Gtk::make_managed<TarvexChip>(TarvexChip::Options{.label = label(module)});
          chips->add(*chip);
          // A FlowBox wraps each added widget in a focusable cell, which is the chip's parent once
          // it has been added. Taking focus off it keeps the Tab key from stopping at chips that
          // have no action.
          if (Gtk::Widget* cell = chip->get_parent()) cell->set_can_focus(false);
        }
        body->pack_start(*chips, Gtk::PACK_SHRINK);
        return body;
      },
      std::string(l10n->sDetalleDelUsuario()),
      [this, &container, id = user.id](const DialogHandle<bool>&) -> Gtk::Widget* {
        // The handle is unused, so this action does not itself close the details; it opens the
        // password view with the page as context.
        return makeDialogFooter({TarvexDialogAction{
            .label = std::string(currentL10n()->sCambiarContrasena()),
            .onPressed = [this, &container, id] { showChangePasswordView(*this, container, id); },
            .kind = TarvexDialogActionKind::secondary,
            .icon = IconCodes::lock,
            .name = "user-details-password"}});
      },
      DialogSize::small);
}

// Only the confirm callback starts anything. It holds a copy of the user, since the row that asked
// may have been rebuilt by then.
void UsersPage::askDelete(const UserViewModel& user) {
  const auto l10n = currentL10n();
  showBinaryDialog(*this, BinaryDialogOptions{.title = std::string(l10n->sEliminarUsuario()),
                                              .message = l10n->sEstasSeguroDeEliminarAlUsuarioArg0(user.name),
                                              .onConfirmed = [this, user] { scope_.spawn(deleteUser(user)); },
                                              .isDestructive = true});
}

// Takes the user by value because the coroutine goes on after the caller's copy may be gone; a
// reference could dangle after the first co_await. Success refreshes nothing here: the rows change
// only when the search listener receives a new state.
Task<void> UsersPage::deleteUser(UserViewModel user) {
  // Created before the first suspension, while the page certainly exists, so that the failure path
  // can go through it rather than through the page.
  WidgetLiveness liveness(*this);
  try {
    std::optional<std::string> reason;
    if (userWritesNeedReason(container_)) {
      auto asking = askChangeReason(*this);
      reason = co_await std::move(asking);
      // No reason came back, so the delete is dropped. When no reason is needed, the prompt is
      // skipped and the empty optional goes on to the provider instead.
      if (!reason) co_return;
    }
    auto removing = firstResult(container_, deleteUserProvider(DeleteUserArgs{.userId = user.id, .reason = reason}));
    co_await std::move(removing);
  } catch (...) {
    // Handles a failure of the prompt and of the removal alike. It is called inside the handler,
    // where the exception is still the current one, and the exception goes no further than this
    // coroutine.
    showStepFailure(liveness);
  }
}

}  // namespace tarvex
