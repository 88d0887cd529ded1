// SPDX-License-Identifier: MIT
#include "features/profile/user_profile_page.h"

#include <glibmm/main.h>
#include <glibmm/ustring.h>
#include <gtkmm/button.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include <cmath>
#include <filesystem>

#include "core/l10n/app_localizations.h"
#include "core/platform/user_folders.h"
#include "core/providers/provider_container.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/images/user_avatar.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/card_list_parts.h"
#include "features/common/layout/chips.h"
#include "features/common/layout/placeholders.h"
#include "features/common/platform/native_file_chooser.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/common/theme/component_css.h"
#include "features/profile/password_dialogs.h"
#include "features/shell/navigation/app_navigator.h"
#include "data/enums/enum_support.h"
#include "presentation/auth/auth.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/profile/avatar_files.h"
#include "presentation/users/user_icons.h"

namespace tarvex {
namespace {

// Shows the signed-in user's profile and redraws it from two inputs: the sign-in state given to
// follow() and the layout chosen in on_size_allocate() from the width. Both lead to rebuild(),
// which discards the widgets in body_ and shows a loading, error, signed-out or content view
// through states_. Audit entries arrive by a subscription of their own and are kept in audit_, so
// renderAudit() can redraw the rows without touching the other sections. The same content widget
// serves the page and the dialog at the end.
const ComponentCss profileCss("user-profile", R"(
.profile { background-color: @surface; }
.profile-card { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 12px; padding: 16px; }
.profile-section-title { color: @primary; font-weight: 700; }
.profile-section-icon { color: @primary; }
.profile-name { color: @text_primary; font-weight: 600; font-size: 24px; }
.profile-name.compact { font-size: 22px; }
.profile-pill { background-color: @primary_container; color: @on_primary_container; border-radius: 20px; padding: 4px 12px; }
.profile-pill label { color: @on_primary_container; font-size: 11px; font-weight: 500; }
.profile-avatar-button { padding: 0; border: none; background: none; box-shadow: none; }
.profile-camera { background-color: @primary; color: @on_primary; border: 2px solid @surface; border-radius: 999px; }
.profile-caption { color: @on_surface_variant; font-size: 12px; }
.profile-value { color: @text_primary; font-size: 16px; }
.profile-tile { background-image: none; background-color: transparent; border: none; box-shadow: none; padding: 8px; }
.profile-tile:hover { background-color: @surface_container_high; }
.profile-tile-title { color: @text_primary; font-weight: 600; }
.profile-tile-icon { color: @primary; }
.profile-audit-row { border-bottom: 1px solid @outline_variant; padding: 6px 0; }
.profile-audit-when { color: @text_secondary; font-size: 12px; }
)");

}  // namespace

UserProfileContent::UserProfileContent(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container) {
  set_name("user-profile");
  get_style_context()->add_class("profile");
  body_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  states_ = Gtk::make_managed<AsyncContent>(*body_, AsyncContent::Options{.name = "profile"});
  pack_start(*states_, Gtk::PACK_EXPAND_WIDGET);
  // Subscribing comes last because follow() ends in rebuild(), which dereferences body_ and
  // states_; a state delivered during listen() would otherwise meet null pointers.
  signIn_ = container_.read(signInProvider.notifier())->stream().listen([this](const AuthState& state) { follow(state); });
}

// Members are destroyed in reverse order of declaration, so scope_ and the two subscriptions go
// before audit_, user_ and the other data their callbacks use. Keep them at the end of the class.
UserProfileContent::~UserProfileContent() = default;

// Takes over a new sign-in state, replaces the audit subscription when the user is a different
// one, then redraws. The comparisons with the old state must come before the members are
// overwritten.
void UserProfileContent::follow(const AuthState& state) {
  const int kind = static_cast<int>(state.kind);
  // A repeated state would only rebuild the same widgets and lose the scroll position. Before the
  // first allocation nothing is skipped, since laidOut_ is still false.
  if (laidOut_ && kind == stateKind_ && state.user == user_) return;
  // Only the id decides. A renamed user with the same id keeps the audit subscription and still
  // gets a rebuild with the new name, while having no user before or now counts as a change.
  const bool otherUser = !user_ || !state.user || user_->id != state.user->id;
  stateKind_ = kind;
  user_ = state.user;
  // The error is kept as a member so that a later rebuild, for example after a change of width,
  // can show it again when `state` is gone.
  error_ = state.error ? std::make_exception_ptr(*state.error) : nullptr;
  if (otherUser) {
    // The old user's entries are dropped at once, so they cannot appear under the next user while
    // the new ones are on their way.
    audit_.clear();
    // Cancelled even when no new subscription follows, as on sign-out; otherwise the earlier
    // user's entries would go on filling audit_.
    auditWatch_.cancel();
    if (user_ && state.kind == AuthState::Kind::data) {
      auditWatch_ = container_.listen(
          ownAuditEntriesProvider(user_->id),
          [this](const AsyncValue<std::vector<AuditLog>>& entries) {
            // A result without a value, such as one still loading, becomes an empty list, so the
            // section then shows its text for no records.
            audit_ = entries.hasValue() ? entries.value() : std::vector<AuditLog>{};
            renderAudit();
          },
          {}, true);
    }
  }
  // Runs after user_, error_ and audit_ are settled, because it reads all three. Entries that
  // arrived during the listen() above are drawn here from audit_.
  rebuild();
}

// Turns the allocated width into a layout and schedules a rebuild when that layout differs from
// the current one.
void UserProfileContent::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const ProfileLayout layout = profileLayoutFor(allocation.get_width());
  // A rebuild brings on another allocation; it normally yields the same layout and stops here,
  // which keeps the two from calling each other endlessly. The first allocation always passes,
  // even if its layout equals the initial one for width 0.
  if (laidOut_ && layout == layout_) return;
  layout_ = layout;
  laidOut_ = true;
  // Replacing children in the middle of an allocation would disturb the size pass in progress, so
  // the work waits for the main loop to be idle. whileAlive guards the callback, since the widget
  // may be gone by then.
  Glib::signal_idle().connect_once(whileAlive(*this, [this] { rebuild(); }));
}

// Chooses the view by state kind first and user second: a loading state shows the loading view
// even if a user is already known. Building from scratch means that no section has to update
// itself.
void UserProfileContent::rebuild() {
  clearChildren(*body_);
  // The old rows box was part of the tree just cleared. Without this reset, an audit update
  // arriving in the loading or error view would make renderAudit() write to a destroyed widget.
  auditRows_ = nullptr;
  const auto l10n = currentL10n();
  if (stateKind_ == static_cast<int>(AuthState::Kind::loading)) {
    states_->showLoading();
  } else if (stateKind_ == static_cast<int>(AuthState::Kind::error)) {
    states_->showErrorView(*Gtk::make_managed<ErrorState>(error_, std::string(l10n->sErrorAlCargarPerfil())));
  } else if (!user_) {
    auto* empty = Gtk::make_managed<EmptyState>(EmptyState::Options{
        .icon = IconCodes::person,
        .title = std::string(l10n->sNoHaySesionActiva()),
        .message = std::string(l10n->sIniciaSesionParaVerTuPerfil())});
    empty->set_name("profile-signed-out");
    states_->showEmpty(*empty);
  } else {
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    // Only the height scrolls. The content's minimum width becomes the scroller's own, so each
    // section has to be able to wrap or shrink.
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    Gtk::Widget* info = infoSection(*user_);
    Gtk::Widget* modules = modulesSection(*user_);
    Gtk::Widget* security = securitySection(*user_);
    Gtk::Widget* audit = auditSection();
    Gtk::Widget* body = nullptr;
    // Both arrangements place the same four widgets but read differently: two columns pair info
    // with security and modules with audit, while the single column runs info, modules, security,
    // audit.
    if (layout_.twoColumns) {
      auto* columns = Gtk::make_managed<Gtk::Grid>();
      // Equal column widths keep a long text on one side from squeezing the other.
      columns->set_column_homogeneous(true);
      columns->set_column_spacing(16);
      auto* left = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
      left->pack_start(*info, Gtk::PACK_SHRINK);
      left->pack_start(*security, Gtk::PACK_SHRINK);
      auto* right = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
      right->pack_start(*modules, Gtk::PACK_SHRINK);
      right->pack_start(*audit, Gtk::PACK_SHRINK);
      columns->attach(*left, 0, 0);
      columns->attach(*right, 1, 0);
      body = columns;
    } else {
      auto* stack = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, layout_.sectionGap);
      for (Gtk::Widget* part : {info, modules, security, audit}) stack->pack_start(*part, Gtk::PACK_SHRINK);
      body = stack;
    }
    body->set_margin_start(layout_.outerMargin);
    body->set_margin_end(layout_.outerMargin);
    body->set_margin_top(layout_.outerMargin);
    body->set_margin_bottom(layout_.outerMargin);
    scroller->add(*body);
    body_->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
    // Needs the box that auditSection() has just stored in auditRows_. It fills it from the
    // entries already held, so a change of layout does not ask for them again.
    renderAudit();
    states_->showContent();
  }
  // Newly made GTK widgets are hidden until shown, and each rebuild makes new ones.
  show_all();
}

// Wraps `child` under an icon and a title. The returned box is managed and has no parent yet, so
// the caller must pack it somewhere to give it an owner.
Gtk::Widget* UserProfileContent::section(const std::string& name, const std::string& title, int icon, Gtk::Widget& child) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  box->set_name(name);
  // The compact layout goes without the card frame, which gives the content back 34 pixels of
  // width: 16 of padding and 1 of border on each side.
  if (!layout_.compact) box->get_style_context()->add_class("profile-card");
  auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* glyph = Gtk::make_managed<IconGlyph>(icon, 20);
  glyph->get_style_context()->add_class("profile-section-icon");
  heading->pack_start(*glyph, Gtk::PACK_SHRINK);
  auto* text = cardListLabel(title, "profile-section-title");
  // An ellipsized label can shrink below its text width, so a long translated title does not force
  // the section wider.
  text->set_ellipsize(Pango::ELLIPSIZE_END);
  heading->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  heading->set_margin_bottom(8);
  box->pack_start(*heading, Gtk::PACK_SHRINK);
  box->pack_start(child, Gtk::PACK_SHRINK);
  return box;
}

Gtk::Widget* UserProfileContent::infoSection(const UserViewModel& user) {
  const auto l10n = currentL10n();
  // The picture, the badge and the camera glyph shrink together: 72, 26 and 13 when compact, 96,
  // 32 and 16 otherwise. Change them as a set to keep the proportions.
  const int size = layout_.compact ? 72 : 96;
  const int badge = layout_.compact ? 26 : 32;
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, layout_.compact ? 12 : 16);

  auto* avatar = Gtk::make_managed<Gtk::Overlay>();
  auto* picture = Gtk::make_managed<UserAvatar>(container_, user, size, std::nullopt, true);
  avatar->add(*picture);
  auto* camera = Gtk::make_managed<IconGlyph>(IconCodes::camera, layout_.compact ? 13 : 16);
  camera->get_style_context()->add_class("profile-camera");
  camera->set_size_request(badge, badge);
  // Both alignments at the end put the badge in the lower corner of the picture; with the default
  // fill it would be stretched over the whole overlay.
  camera->set_halign(Gtk::ALIGN_END);
  camera->set_valign(Gtk::ALIGN_END);
  avatar->add_overlay(*camera);
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name("profile-avatar");
  button->get_style_context()->add_class("profile-avatar-button");
  button->set_halign(Gtk::ALIGN_CENTER);
  button->add(*avatar);
  // The id is copied because `user` refers to the value in user_, which a later sign-in state
  // replaces.
  button->signal_clicked().connect([this, id = user.id] { scope_.spawn(chooseAvatar(id)); });
  content->pack_start(*button, Gtk::PACK_SHRINK);

  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* name = cardListLabel(user.name, "profile-name", "profile-name");
  if (layout_.compact) name->get_style_context()->add_class("compact");
  name->set_xalign(0.5);
  header->pack_start(*name, Gtk::PACK_SHRINK);
  auto* pill = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  pill->get_style_context()->add_class("profile-pill");
  pill->set_halign(Gtk::ALIGN_CENTER);
  pill->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::tiles, 14), Gtk::PACK_SHRINK);
  pill->pack_start(*cardListLabel(l10n->sArg0Modulos(static_cast<int>(user.modules.size())), nullptr, "profile-module-count"),
                   Gtk::PACK_SHRINK);
  header->pack_start(*pill, Gtk::PACK_SHRINK);
  content->pack_start(*header, Gtk::PACK_SHRINK);

  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  row->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::person, 20), Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->pack_start(*cardListLabel(std::string(l10n->sUsuario()), "profile-caption"), Gtk::PACK_SHRINK);
  texts->pack_start(*cardListLabel(user.name, "profile-value"), Gtk::PACK_SHRINK);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  content->pack_start(*row, Gtk::PACK_SHRINK);
  auto* divider = Gtk::make_managed<Gtk::Separator>();
  divider->set_margin_start(56);
  content->pack_start(*divider, Gtk::PACK_SHRINK);
  return section("profile-info", std::string(l10n->commonInfo()), IconCodes::personOutline, *content);
}

Gtk::Widget* UserProfileContent::modulesSection(const UserViewModel& user) {
  const auto l10n = currentL10n();
  Gtk::Widget* content = nullptr;
  if (user.modules.empty()) {
    content = cardListLabel(std::string(l10n->sSinModulosAsignados()), "profile-caption", "profile-no-modules");
  } else {
    auto* chips = Gtk::make_managed<Gtk::FlowBox>();
    chips->set_selection_mode(Gtk::SELECTION_NONE);
    chips->set_column_spacing(8);
    chips->set_row_spacing(8);
    chips->set_homogeneous(false);
    chips->set_halign(Gtk::ALIGN_START);
    // The flow box asks for room for three chips per line and puts up to 32 on one line when the
    // width allows it.
    chips->set_min_children_per_line(3);
    chips->set_max_children_per_line(32);
    for (const TarvexModules module : user.modules) {
      auto* chip = Gtk::make_managed<TarvexChip>(TarvexChip::Options{.label = tarvex::label(module),
                                                                      .foreground = "on_primary_container",
                                                                      .background = "primary_container",
                                                                      .icon = UserIcons::moduleIcon(module)});
      chip->set_name("profile-module-" + std::string(enumName(module)));
      chips->add(*chip);
      // FlowBox wraps an added widget in a focusable child of its own, which is the chip's parent
      // only after add(). Turning its focus off spares keyboard users a stop at each chip, as the
      // chips have no action.
      if (Gtk::Widget* cell = chip->get_parent()) cell->set_can_focus(false);
    }
    content = chips;
  }
  return section("profile-modules", std::string(l10n->sModulosAsignados()), IconCodes::tiles, *content);
}

Gtk::Widget* UserProfileContent::securitySection(const UserViewModel& user) {
  const auto l10n = currentL10n();
  auto* tile = Gtk::make_managed<Gtk::Button>();
  tile->set_name("profile-change-password");
  tile->get_style_context()->add_class("profile-tile");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  auto* icon = Gtk::make_managed<IconGlyph>(IconCodes::lock, 24);
  icon->get_style_context()->add_class("profile-tile-icon");
  row->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->pack_start(*cardListLabel(std::string(l10n->sCambiarContrasena()), "profile-tile-title"), Gtk::PACK_SHRINK);
  auto* subtitle = cardListLabel(std::string(l10n->sVerificaTuContrasenaActualEIngresaLaNueva()), "profile-caption");
  subtitle->set_line_wrap(true);
  texts->pack_start(*subtitle, Gtk::PACK_SHRINK);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  row->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::arrowForward, 20), Gtk::PACK_SHRINK);
  tile->add(*row);
  tile->signal_clicked().connect([this, id = user.id] { showOwnPasswordDialog(*this, container_, id); });
  return section("profile-security", std::string(l10n->sSeguridad()), IconCodes::lock, *tile);
}

// Creates only the empty rows box and remembers it in auditRows_; rebuild() calls renderAudit() to
// fill it once the sections are in place.
Gtk::Widget* UserProfileContent::auditSection() {
  const auto l10n = currentL10n();
  auditRows_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  auditRows_->set_name("profile-audit-rows");
  return section("profile-audit", std::string(l10n->sAuditoria()), IconCodes::personOutline, *auditRows_);
}

// Redraws the rows from audit_. It is called by the audit subscription at unpredictable times as
// well as by rebuild(), so it relies on nothing but the two members.
void UserProfileContent::renderAudit() {
  // No rows box exists in the loading, error and signed-out views; the entries stay in audit_ for
  // the next content view.
  if (auditRows_ == nullptr) return;
  clearChildren(*auditRows_);
  const auto l10n = currentL10n();
  if (audit_.empty()) {
    auditRows_->pack_start(*cardListLabel(std::string(l10n->sNoHayRegistrosDeAuditoria()), "profile-caption", "profile-audit-empty"),
                           Gtk::PACK_SHRINK);
  }
  for (const AuditLog& entry : audit_) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    row->set_name("profile-audit-row");
    row->get_style_context()->add_class("profile-audit-row");
    std::string what = tarvex::label(entry.action) + " · " + entry.entityType;
    // Details may be absent or an empty string. Both leave the text at two parts, action and
    // entity type, without a dangling separator.
    if (entry.details && !entry.details->empty()) what += " · " + *entry.details;
    auto* text = cardListLabel(what, nullptr);
    text->set_line_wrap(true);
    row->pack_start(*text, Gtk::PACK_SHRINK);
    // Sixteen characters hold a ten-character date, a separator and five characters of hours and
    // minutes, if the text starts in that form. A shorter text is kept whole.
    row->pack_start(*cardListLabel(entry.createdAt.toLocal().toString().substr(0, 16), "profile-audit-when"), Gtk::PACK_SHRINK);
    auditRows_->pack_start(*row, Gtk::PACK_SHRINK);
  }
  // An update from the subscription does not pass through rebuild() and its show_all(), so the new
  // rows must be shown here.
  auditRows_->show_all();
}

Task<void> UserProfileContent::chooseAvatar(std::string userId) {
  // Taken before the first suspension, because this widget may be destroyed while the user is
  // still choosing a file. After the wait, the widget is reached only through it.
  WidgetLiveness liveness(*this);
  auto picking = pickAndSaveAvatar(container_, container_.read(fileChooserProvider), std::move(userId));
  // A false result ends the task silently, so the success message appears only after a true one.
  if (!co_await std::move(picking)) co_return;
  if (Gtk::Widget* mounted = liveness.mounted())
    showTarvexSnackbar(*mounted, std::string(currentL10n()->sAvatarActualizado()), SnackbarVariant::success);
}

UserProfilePage::UserProfilePage(ProviderContainer& container) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  set_name("user-profile-page");
  // The way back to the shell, besides Escape.
  auto* bar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  bar->set_margin_start(8);
  bar->set_margin_top(8);
  Gtk::Widget* back = navigatorBackButton("user-profile-back");
  auto* title = Gtk::make_managed<Gtk::Label>(std::string(currentL10n()->sMiPerfil()));
  title->get_style_context()->add_class("title-large");
  bar->pack_start(*back, Gtk::PACK_SHRINK);
  bar->pack_start(*title, Gtk::PACK_SHRINK);
  pack_start(*bar, Gtk::PACK_SHRINK);
  // The content takes all height left under the bar, which its inner scroller needs to have a
  // useful viewport.
  pack_start(*Gtk::make_managed<UserProfileContent>(container), Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

// The dialog's result is dropped, as nothing here depends on how it closes. The builder holds
// `container` by reference, so the container must still exist when the content is built and while
// it is shown.
void showUserProfileDialog(Gtk::Widget& context, ProviderContainer& container) {
  auto ignored = showResponsiveDialog<bool>(
      context, std::string(currentL10n()->sMiPerfil()),
      [&container](const DialogHandle<bool>&) -> Gtk::Widget* {
        auto* content = Gtk::make_managed<UserProfileContent>(container);
        // A scroller reports little height of its own, so the dialog would open nearly flat
        // without this minimum of 480; -1 leaves the width to the dialog.
        content->set_size_request(-1, 480);
        return content;
      },
      std::nullopt, {}, DialogSize::large);
}

}  // namespace tarvex
