// SPDX-License-Identifier: MIT
#include "features/root/menu_drawer.h"

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include <cmath>

#include "core/l10n/app_localizations.h"
#include "core/platform/package_info.h"
#include "core/providers/provider_container.h"
#include "data/providers/auth_provider.h"
#include "features/common/images/user_avatar.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/brand_gradient.h"
#include "features/common/layout/margins.h"
#include "features/common/theme/component_css.h"
#include "features/root/logout_confirm.h"
#include "features/root/shell_bar_parts.h"
#include "presentation/root/open_working_turn.h"
#include "presentation/root/shift_control.h"

namespace tarvex {
namespace {

// Builds the narrow shell's side drawer and keeps its user line and turn tile current. The
// constructor lays out the header, the tiles and the footer once, then subscribes to the signed-in
// user and the open turn; each change rewrites just the widgets that depend on it. A tapped entry
// closes the drawer before it acts, so its handler first copies what it needs out of the drawer.
// Sign-out is the exception: it asks from the drawer itself and leaves it open.
const ComponentCss menuDrawerCss("menu-drawer", R"(
box.tarvex-menu-drawer { background-color: @surface; }
box.tarvex-drawer-header, box.tarvex-drawer-header label { color: @readable_on_primary; }
box.tarvex-drawer-header label.tarvex-drawer-user { font-family: "Poppins"; font-size: 16px; font-weight: 700; }
box.tarvex-drawer-header box.tarvex-clock-large label.tarvex-clock-date { color: alpha(@readable_on_primary, 0.8); }
button.tarvex-drawer-tile { border-radius: 12px; padding: 10px 12px; border: none; box-shadow: none;
  background-image: none; background-color: @surface_container_low; color: @on_surface;
  transition: background-color 200ms; }
button.tarvex-drawer-tile:hover { background-color: alpha(@on_surface, 0.08); }
button.tarvex-drawer-tile label.tarvex-drawer-tile-title { font-family: "Poppins"; font-size: 15px; font-weight: 600; }
button.tarvex-drawer-tile label.tarvex-drawer-tile-subtitle { font-family: "Poppins"; font-size: 12px;
  color: @on_surface_variant; }
button.tarvex-drawer-tile image.primary { color: @primary; }
button.tarvex-drawer-tile image.outline { color: @outline; }
button.tarvex-drawer-tile image.tertiary { color: @tertiary; }
button.tarvex-drawer-tile.destructive { background-color: alpha(@error_container, 0.1); color: @error; }
button.tarvex-drawer-tile.destructive image { color: @error; }
label.tarvex-drawer-version { font-family: "Poppins"; font-size: 11px; font-weight: 500; color: @text_secondary; }
)");

// The header: the brand gradient with square top corners and rounded bottom ones.
class DrawerHeader : public Gtk::Box {
 public:
  // App-paintable tells GTK that the background is painted by the widget's own code, here on_draw.
  DrawerHeader() : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) { set_app_paintable(true); }

 protected:
  // Traces the outline clockwise from the top left corner, fills it with the gradient, then lets
  // the base class draw the children on top. Drawing the base first would hide the texts under the
  // gradient.
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double w = get_allocated_width();
    const double h = get_allocated_height();
    // The radius is 24 but at most half the shorter side, so the two arcs cannot overlap: a header
    // 304 by 150 gets 24, one 304 by 40 gets 20.
    const double r = std::min(24.0, std::min(w, h) / 2);
    cr->save();
    cr->move_to(0, 0);
    cr->line_to(w, 0);
    cr->line_to(w, h - r);
    // Cairo's angles grow clockwise on screen because y points down: 0 to a quarter turn leads
    // from the right edge to the bottom one, and the second arc goes on from the bottom to the
    // left edge.
    cr->arc(w - r, h - r, r, 0, M_PI / 2);
    cr->line_to(r, h);
    cr->arc(r, h - r, r, M_PI / 2, M_PI);
    cr->close_path();
    fillWithBrandGradient(cr, get_style_context(), w, h);
    // Restored before the children are drawn, so that drawing settings changed for the gradient do
    // not reach them.
    cr->restore();
    return Gtk::Box::on_draw(cr);
  }
};

}  // namespace

// The container and the anchor are kept by reference and must outlive the drawer. The widgets are
// made before the subscriptions, because the listeners write straight into them without checking
// for null.
MobileMenuDrawer::MobileMenuDrawer(ProviderContainer& container, Gtk::Widget& anchor, ShellHooks hooks,
                                   std::function<void()> closeDrawer)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      container_(container),
      anchor_(anchor),
      hooks_(std::move(hooks)),
      closeDrawer_(std::move(closeDrawer)) {
  set_name("menu-drawer");
  get_style_context()->add_class("tarvex-menu-drawer");
  auto l10n = currentL10n();

  auto* header = Gtk::make_managed<DrawerHeader>();
  header->set_name("drawer-header");
  header->get_style_context()->add_class("tarvex-drawer-header");
  auto* headerContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  headerContent->set_margin_start(24);
  headerContent->set_margin_top(24);
  headerContent->set_margin_end(24);
  headerContent->set_margin_bottom(28);
  userLine_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  userAvatar_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  userAvatar_->set_name("drawer-avatar");
  userName_ = Gtk::make_managed<Gtk::Label>();
  userName_->set_name("drawer-user");
  userName_->get_style_context()->add_class("tarvex-drawer-user");
  userName_->set_ellipsize(Pango::ELLIPSIZE_END);
  userName_->set_xalign(0);
  userLine_->pack_start(*userAvatar_, Gtk::PACK_SHRINK);
  userLine_->pack_start(*userName_, Gtk::PACK_EXPAND_WIDGET);
  headerContent->pack_start(*userLine_, Gtk::PACK_SHRINK);
  auto* clock = Gtk::make_managed<ClockFace>(hooks_.clock, true);
  clock->set_halign(Gtk::ALIGN_START);
  headerContent->pack_start(*clock, Gtk::PACK_SHRINK);
  header->pack_start(*headerContent, Gtk::PACK_SHRINK);
  pack_start(*header, Gtk::PACK_SHRINK);

  shiftPill_ = Gtk::make_managed<ShiftIndicator>();
  // The pill has to exist already, as tile packs it at the row's end; the hint label comes back
  // through the pointer. Title, hint and icon are rewritten by showTurn when the turn has a value.
  shiftTile_ = tile("drawer-shift", "changes-allow-symbolic", "outline", std::string(l10n->sTurnoCerrado()),
                    &shiftHint_, shiftPill_);
  // Replaces the top margin of 3 that tile has set and does not add to it: 12 of extra space plus
  // the usual 3 gives 15.
  shiftTile_->set_margin_top(12 + 3);
  shiftTile_->signal_clicked().connect([this] {
    // The tile acts on the turn it shows, read again at the tap; the drawer goes first.
    ProviderContainer& container = container_;
    // Copied to locals before the drawer is closed, so that nothing after close() reads a member
    // of it.
    ShellHooks hooks = hooks_;
    auto close = closeDrawer_;
    const auto turn = container.read(openWorkingTurnStreamProvider);
    if (close) close();
    // A turn without a value, still loading or failed, gives nothing to act on; the drawer has
    // closed all the same.
    if (!turn.hasValue()) return;
    // Dereferencing the optional below relies on shiftAction answering closeTurn only when there
    // is a turn.
    if (shiftAction(turn.value()) == ShiftAction::closeTurn) {
      if (hooks.closeTurn) hooks.closeTurn(*turn.value());
    } else if (hooks.openTurn) {
      hooks.openTurn();
    }
  });
  pack_start(*shiftTile_, Gtk::PACK_SHRINK);

  // Makes and packs one of the user's entries. The action gets the anchor and not the drawer,
  // which is on its way out by then; the button is returned so that the caller can adjust its
  // margin.
  auto entry = [this](const char* name, const char* icon, std::string title, std::function<void(Gtk::Widget&)> act) {
    Gtk::Button* button = tile(name, icon, "primary", title, nullptr, nullptr);
    button->signal_clicked().connect([this, act = std::move(act)] {
      Gtk::Widget& anchor = anchor_;  // the drawer goes first; the page frame stays
      auto close = closeDrawer_;
      if (close) close();
      // The action lives in this handler's closure, which belongs to the button, so closing must
      // not destroy the drawer on the spot. RootPage::closeDrawer keeps to that by freeing it
      // after the current event.
      act(anchor);
    });
    pack_start(*button, Gtk::PACK_SHRINK);
    return button;
  };
  entry("drawer-profile", "avatar-default-symbolic", std::string(l10n->sMiPerfil()),
        [](Gtk::Widget& from) { openUserProfile(from); })
      ->set_margin_top(4 + 3);
  entry("drawer-manual", "help-browser-symbolic", std::string(l10n->sManualDeUsuario()),
        [&container](Gtk::Widget& from) {
          // Read at the tap and not when the drawer is built, so the modules are the current ones;
          // with nobody signed in the list is empty.
          const auto user = container.read(authProvider);
          openUserManual(from, user ? user->modules : std::vector<TarvexModules>{});
        });
  entry("drawer-support", "help-about-symbolic", std::string(l10n->sSoporte()),
        [&container](Gtk::Widget& from) {
          const auto user = container.read(authProvider);
          openSupport(from, user ? user->modules : std::vector<TarvexModules>{});
        });

  auto* space = Gtk::make_managed<Gtk::Box>();
  // The empty box takes the spare height and keeps sign-out and the version line at the bottom.
  pack_start(*space, Gtk::PACK_EXPAND_WIDGET);
  pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  Gtk::Button* logout =
      tile("drawer-logout", "system-log-out-symbolic", "error", std::string(l10n->sCerrarSesion()), nullptr, nullptr);
  logout->get_style_context()->add_class("destructive");
  logout->signal_clicked().connect([this] { scope_.spawn(showLogoutConfirmDialog(*this, container_)); });
  pack_start(*logout, Gtk::PACK_SHRINK);
  auto* version = Gtk::make_managed<Gtk::Label>();
  version->set_name("drawer-version");
  version->get_style_context()->add_class("tarvex-drawer-version");
  const std::string running = packageInfo().version;
  // While no version is known the line reads "Tarvex POS v...".
  version->set_text("Tarvex POS v" + (running.empty() ? std::string("...") : running));
  version->set_margin_top(8);
  version->set_margin_bottom(12);
  pack_start(*version, Gtk::PACK_SHRINK);
  // Must come before showUser and showTurn, which may hide the user line and the turn tile; run
  // after them it would show both again.
  show_all_children();

  subscriptions_ += container_.listen(authProvider, [this](const std::optional<UserViewModel>&) { showUser(); });
  // An error comes through a callback of its own and is wrapped in an AsyncValue, so that showTurn
  // stays the one place that draws the turn.
  subscriptions_ += container_.listen(
      openWorkingTurnStreamProvider, [this](const AsyncValue<std::optional<WorkingTurn>>& turn) { showTurn(turn); },
      [this](std::exception_ptr error) { showTurn(AsyncValue<std::optional<WorkingTurn>>::error(error)); });
  // The first state is filled in by hand, without counting on the listeners to deliver the present
  // value.
  showUser();
  showTurn(container_.read(openWorkingTurnStreamProvider));
}

MobileMenuDrawer::~MobileMenuDrawer() = default;

// Lays out icon, texts and an optional trailing widget in one row. A null subtitle means no second
// line; otherwise the new label is handed back through it. The inner names derive from the tile's:
// "drawer-shift" gives "drawer-shift-title" and "drawer-shift-subtitle".
Gtk::Button* MobileMenuDrawer::tile(const char* name, const char* icon, const char* iconClass,
                                    const std::string& title, Gtk::Label** subtitle, Gtk::Widget* trailing) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(name);
  button->get_style_context()->add_class("tarvex-drawer-tile");
  setMargins(*button, {.start = 12, .end = 12, .top = 3, .bottom = 3});
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  image->set_pixel_size(22);
  image->get_style_context()->add_class(iconClass);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  texts->set_valign(Gtk::ALIGN_CENTER);
  auto* titleLabel = Gtk::make_managed<Gtk::Label>(title);
  titleLabel->set_name(std::string(name) + "-title");
  titleLabel->get_style_context()->add_class("tarvex-drawer-tile-title");
  titleLabel->set_xalign(0);
  texts->pack_start(*titleLabel, Gtk::PACK_SHRINK);
  if (subtitle) {
    *subtitle = Gtk::make_managed<Gtk::Label>();
    (*subtitle)->set_name(std::string(name) + "-subtitle");
    (*subtitle)->get_style_context()->add_class("tarvex-drawer-tile-subtitle");
    (*subtitle)->set_xalign(0);
    texts->pack_start(**subtitle, Gtk::PACK_SHRINK);
  }
  // The icon has to stay the first child: showTurn finds it as the front of the row.
  row->pack_start(*image, Gtk::PACK_SHRINK);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  if (trailing) row->pack_start(*trailing, Gtk::PACK_SHRINK);
  button->add(*row);
  // The turn tile's title and row are kept here as a side effect, recognized by name. If the name
  // changed in the constructor alone, both pointers would stay null and showTurn would dereference
  // them. The conversion to std::string compares the text and not the addresses.
  if (std::string(name) == "drawer-shift") {
    shiftTitle_ = titleLabel;
    shiftRow_ = row;
  }
  return button;
}

// With nobody signed in the whole line is hidden, and its old name and avatar stay in place unseen
// until the next user replaces them.
void MobileMenuDrawer::showUser() {
  const auto user = container_.read(authProvider);
  userLine_->set_visible(user.has_value());
  if (!user) return;
  userName_->set_text(user->name);
  // The avatar is made anew for each change, so the former one goes first; otherwise they would
  // pile up side by side.
  clearChildren(*userAvatar_);
  UserAvatar* avatar = UserAvatar::medium(container_, *user);
  userAvatar_->pack_start(*avatar, Gtk::PACK_SHRINK);
  // show_all_children ran only in the constructor, so a child added later has to be shown by
  // itself.
  avatar->show();
}

// Two kinds of nothing are told apart: without a value the tile is hidden, while a value holding
// an empty optional is a known state, and the tile shows what shiftPillState makes of it.
void MobileMenuDrawer::showTurn(const AsyncValue<std::optional<WorkingTurn>>& turn) {
  shiftTile_->set_visible(turn.hasValue());
  if (!turn.hasValue()) return;
  const ShiftPillState state = shiftPillState(turn.value());
  shiftTitle_->set_text(state.label);
  shiftHint_->set_text(state.hint);
  shiftPill_->setOpen(state.open);
  if (auto* image = dynamic_cast<Gtk::Image*>(shiftRow_->get_children().front())) {
    image->set_from_icon_name(state.open ? "changes-allow-symbolic" : "changes-prevent-symbolic",
                              Gtk::ICON_SIZE_BUTTON);
    image->set_pixel_size(22);
    auto style = image->get_style_context();
    // The old colour class goes before the new one is added, because classes accumulate: an
    // opening turn swaps "outline" for "tertiary", a closing one the reverse.
    style->remove_class(state.open ? "outline" : "tertiary");
    style->add_class(state.open ? "tertiary" : "outline");
  }
}

}  // namespace tarvex
