// SPDX-License-Identifier: MIT
#include "features/root/root_page.h"

#include <algorithm>

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/separator.h>
#include <gtkmm/stack.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/utils/app_logger.h"
#include "data/enums/enum_support.h"
#include "data/providers/auth_provider.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/section_hub_page.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/css_class.h"
#include "features/root/app_bars.h"
#include "features/root/menu_drawer.h"
#include "features/shell/navigation/app_navigator.h"
#include "features/update/update_download_banner.h"
#include "presentation/auth/auth.h"
#include "presentation/notifications/notification_notifier.h"
#include "presentation/root/open_working_turn.h"
#include "presentation/routing/route_tree.h"

namespace tarvex {
namespace {

// Runs the signed-in shell: the tabs a user may open, their pages, and the navigation that fits
// the window's width. Changes of sign-in, user or turn lead to refresh, which updates the tabs
// notifier; render then picks the face to show and, for a user with tabs, brings navigation and
// page in line. Taps and routes go through selectTab, whose result comes back through the
// notifier's stream. Size allocation chooses the layout separately through applyLayout. The built*
// members record what the navigation was last made from, so that it is rebuilt only on a
// difference.
const ComponentCss rootPageCss("root-page", R"(
box.tarvex-root { background-color: @surface; }
box.tarvex-root-rail { background-color: @rail_background; padding: 8px 0; }
separator.tarvex-root-rail-divider { min-width: 1px; background-color: @outline_variant; }
button.tarvex-root-nav-item { padding: 4px 8px; margin: 2px 6px; border: none; box-shadow: none;
  background-image: none; background-color: transparent; color: @on_surface_variant; }
button.tarvex-root-nav-item box.tarvex-root-nav-pill { min-width: 56px; min-height: 32px; border-radius: 16px; }
button.tarvex-root-nav-item:hover box.tarvex-root-nav-pill { background-color: alpha(@on_surface, 0.06); }
button.tarvex-root-nav-item label { font-family: "Poppins"; font-size: 12px; font-weight: 500;
  color: @on_surface_variant; }
button.tarvex-root-nav-item image { color: @on_surface_variant; }
button.tarvex-root-nav-item.selected box.tarvex-root-nav-pill { background-color: @primary_container; }
button.tarvex-root-nav-item.selected image,
button.tarvex-root-nav-item.selected label { color: @on_primary_container; font-weight: 600; }
button.tarvex-root-nav-item.expanded { border-radius: 16px; }
button.tarvex-root-nav-item.expanded.selected { background-color: @primary_container; }
button.tarvex-root-nav-item.expanded.selected box.tarvex-root-nav-pill { background-color: transparent; }
button.tarvex-root-nav-item.expanded label { font-size: 14px; }
button.tarvex-root-nav-item.inert image, button.tarvex-root-nav-item.inert label { color: @disabled; }
button.tarvex-root-nav-item:disabled image, button.tarvex-root-nav-item:disabled label {
  color: alpha(@on_surface, 0.38); }
box.tarvex-root-bottom-bar { background-color: @surface_container; transition: background-color 200ms; }
box.tarvex-root-bottom-bar button.tarvex-root-nav-item { margin: 2px 0; padding: 4px 2px; }
box.tarvex-root-bottom-bar button.tarvex-root-nav-item box.tarvex-root-nav-pill { min-width: 0; }
.tarvex-drawer-scrim { background-color: @dialog_barrier; }
label.tarvex-root-error { font-family: "Poppins"; font-size: 16px; color: @error; }
)");

constexpr int kRailWidth = 88;
constexpr int kExpandedRailWidth = 224;
// An upper bound: openDrawer makes the drawer narrower in a small window.
constexpr int kDrawerWidth = 304;
// Repeats the pill's minimum width in the style rules above; the two belong together.
constexpr int kPillWidth = 56;

// A tab's icon pill: 56 wide where there is room. In the bottom bar, whose
// tabs share the window's width, it narrows down to its icon instead, so
// seven tabs do not hold a small window wider than it is.
class NavPill : public Gtk::Box {
 protected:
  // Raises the natural width and leaves the minimum alone. With a 24-wide icon and no minimum in
  // the style, the pill reports 24 and 56, so it takes 56 where it can and may shrink to 24.
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    Gtk::Box::get_preferred_width_vfunc(minimum, natural);
    natural = std::max(natural, kPillWidth);
  }
};

}  // namespace

// Builds both faces, the shell and the no-access panel, before subscribing, since the listeners
// use the widgets at once. The page factory and the hooks may be empty; they are checked where
// they are called.
RootPage::RootPage(ProviderContainer& container, RoutePageFactory pageFactory, ShellHooks hooks)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      container_(container),
      pageFactory_(std::move(pageFactory)),
      hooks_(std::move(hooks)),
      tabs_(std::make_shared<RootTabsNotifier>()) {
  set_name("root-page");
  get_style_context()->add_class("tarvex-root");
  auto l10n = currentL10n();

  frame_ = Gtk::make_managed<Gtk::Overlay>();
  auto* shell = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  shell->set_name("root-shell");
  states_ = Gtk::make_managed<AsyncContent>(*shell, AsyncContent::Options{.name = "root"});
  // Sized by the face it shows: the hidden no-access panel's bar (clock, turn
  // control, bell, user menu) would otherwise hold the shell's window wider.
  states_->set_hhomogeneous(false);
  states_->set_vhomogeneous(false);
  frame_->add(*states_);
  pack_start(*frame_, Gtk::PACK_EXPAND_WIDGET);

  auto* noModules = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  noModules->set_name("root-no-modules");
  noModules->pack_start(*Gtk::make_managed<TarvexAppBar>(container_, hooks_), Gtk::PACK_SHRINK);
  auto* empty = Gtk::make_managed<EmptyState>(EmptyState::Options{
      .icon = 0xF197,  // a padlock
      .title = std::string(l10n->sNoTienesAccesoANingunModulo()),
      .message = std::string(l10n->sContactaAlAdministradorParaQueTeAsignePermisos()),
      .actionLabel = std::string(l10n->sCerrarSesion()),
      .onAction = [this] {
        // Signs out at once: unlike the drawer's entry, this button asks no question first.
        std::shared_ptr<Auth> auth = container_.read(signInProvider.notifier());
        spawn(auth->logout());
      }});
  empty->set_valign(Gtk::ALIGN_CENTER);
  noModules->pack_start(*empty, Gtk::PACK_EXPAND_WIDGET);
  noModules->pack_start(*Gtk::make_managed<UpdateDownloadBanner>(container_), Gtk::PACK_SHRINK);
  states_->add(*noModules, "no-modules");

  appBar_ = Gtk::make_managed<ResponsiveAppBar>(container_, hooks_, [this] { openDrawer(); });
  shell->pack_start(*appBar_, Gtk::PACK_SHRINK);
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  rail_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  rail_->set_name("root-rail");
  rail_->get_style_context()->add_class("tarvex-root-rail");
  railDivider_ = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_VERTICAL);
  railDivider_->get_style_context()->add_class("tarvex-root-rail-divider");
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  pages_ = Gtk::make_managed<Gtk::Stack>();
  pages_->set_name("root-tab-pages");
  pages_->set_transition_type(Gtk::STACK_TRANSITION_TYPE_CROSSFADE);
  pages_->set_transition_duration(300);
  column->pack_start(*pages_, Gtk::PACK_EXPAND_WIDGET);
  column->pack_start(*Gtk::make_managed<UpdateDownloadBanner>(container_), Gtk::PACK_SHRINK);
  body->pack_start(*rail_, Gtk::PACK_SHRINK);
  body->pack_start(*railDivider_, Gtk::PACK_SHRINK);
  body->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  shell->pack_start(*body, Gtk::PACK_EXPAND_WIDGET);
  bottomBar_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  bottomBar_->set_name("root-bottom-bar");
  bottomBar_->get_style_context()->add_class("tarvex-root-bottom-bar");
  // Each tab gets the same share of the width, whatever the length of its label.
  bottomBar_->set_homogeneous(true);
  bottomBar_->set_size_request(-1, 80);
  shell->pack_start(*bottomBar_, Gtk::PACK_SHRINK);
  show_all_children();

  // The listeners ignore what they are handed and let refresh read the sources again, so the order
  // in which sign-in, user and turn change does not matter.
  subscriptions_ += container_.listen(signInProvider, [this](const AuthState&) { refresh(); });
  subscriptions_ += container_.listen(authProvider, [this](const std::optional<UserViewModel>&) { refresh(); });
  subscriptions_ += container_.listen(
      openWorkingTurnStreamProvider, [this](const AsyncValue<std::optional<WorkingTurn>>&) { refresh(); },
      [this](std::exception_ptr) { refresh(); });
  subscriptions_ += tabs_->stream().listen([this](const RootTabsState& state) { render(state); });
  refresh();
  // The page has no parent while it is being constructed, so the navigator can be found only once
  // it is placed in a hierarchy; the signal also reports a later move or removal.
  signal_hierarchy_changed().connect([this](Gtk::Widget*) { followNavigator(); });
  followNavigator();
}

// Closes the drawer while frame_ and the other members still exist; the drawer has this page as
// its anchor.
RootPage::~RootPage() { closeDrawer(); }

// Registers openRoute with the navigator above this page. It runs at each change of hierarchy, so
// the same navigator returns early; without one the subscription is replaced by an empty one.
void RootPage::followNavigator() {
  AppNavigator* navigator = AppNavigator::of(*this);
  if (navigator == navigator_) return;
  navigator_ = navigator;
  shellRoutes_ = navigator != nullptr
                     ? navigator->setShellHandler([this](const std::string& routeName) { return openRoute(routeName); })
                     : Subscription();
}

// Answers whether the shell has dealt with the route itself. The chain runs from the root: one of
// two nodes names a tab, one of three a tab and a child that the tab's hub has to show. A single
// node, another root, or a tab this user does not have gives false. Nodes after the third are not
// looked at.
bool RootPage::openRoute(const std::string& routeName) {
  const std::vector<const RouteNode*> chain = routeChain(routeName);
  if (chain.size() < 2 || chain.front()->name != kInitialRoute) return false;
  const std::vector<RootTab>& tabs = tabs_->state().tabs;
  const auto tab = std::find_if(tabs.begin(), tabs.end(),
                                [&](const RootTab& candidate) { return candidate.routeName == chain[1]->name; });
  if (tab == tabs.end()) return false;
  // The iterator's distance from the start is the tab's index, which is what the notifier selects
  // by.
  const int index = static_cast<int>(tab - tabs.begin());
  selectTab(index);
  // When the selection did not move to the tab, the route still counts as handled, because
  // selectTab has already reported a refusal to the user.
  if (tabs_->state().selected != index || chain.size() < 3) return true;
  // The tab's page is made as it is selected; a hub then opens its child's tab.
  const auto made = madePages_.find(chain[1]->name);
  auto* hub = made != madePages_.end() ? dynamic_cast<SectionHubPage*>(made->second.get()) : nullptr;
  return hub != nullptr && hub->showRoute(chain[2]->name);
}

const RootTabsState& RootPage::tabs() const { return tabs_->state(); }

// Reads sign-in, user and turn afresh and carries them into the tabs. While sign-in loads or has
// failed it returns early, so the tabs, the built navigation and the made pages stay as they were.
void RootPage::refresh() {
  const AuthState auth = container_.read(signInProvider);
  AppLogger::debug("RootView.build: authState=" + std::string(auth.kind == AuthState::Kind::loading ? "loading"
                                                              : auth.kind == AuthState::Kind::error ? "error"
                                                                                                    : "data"));
  if (auth.kind == AuthState::Kind::loading) {
    states_->showLoading();
    return;
  }
  if (auth.kind == AuthState::Kind::error) {
    auto* error = Gtk::make_managed<Gtk::Label>(std::string(currentL10n()->sErrorAlCargarElUsuario()));
    error->get_style_context()->add_class("tarvex-root-error");
    states_->showErrorView(*error);
    return;
  }
  const auto turn = container_.read(openWorkingTurnStreamProvider);
  if (turn.hasValue()) turnOpen_ = isTurnOpen(turn.value());  // while it reloads the last turn holds
  // Checked after the value, so an error wins even if the state still carries an earlier value:
  // the turn then counts as closed.
  if (turn.hasError()) turnOpen_ = false;
  tabs_->update(container_.read(authProvider), turnOpen_);
  // Called directly and not left to the stream: after loading or an error the content has to come
  // back even if the update changed nothing in the tabs.
  render(tabs_->state());
}

void RootPage::render(const RootTabsState& state) {
  const AuthState auth = container_.read(signInProvider);
  // The stream can call this while sign-in is loading or has failed; without the check a change in
  // the tabs would replace the face that refresh chose.
  if (auth.kind != AuthState::Kind::data) return;
  if (!state.user) {
    // The drawer lies in frame_ above the faces, so it would otherwise stay open over the empty
    // one.
    closeDrawer();
    states_->showEmpty();
    return;
  }
  if (state.tabs.empty()) {
    closeDrawer();
    states_->set_visible_child("no-modules");
    return;
  }
  states_->showContent();
  // A mere change of selection skips the rebuild, which also keeps the button whose click caused
  // it from being destroyed during its own handler.
  if (state.tabs != builtTabs_ || state.enabled != builtEnabled_ || builtLayout_ != layout_) rebuildNavigation(state);
  showSelectedPage(state);
  // Passes the present layout again: this sets the visibilities if they have not been set yet and
  // otherwise changes nothing.
  applyLayout(layout_, desktop_);
}

// Makes the buttons of both the rail and the bottom bar, whichever is visible, so that applyLayout
// can show either. The state must have an enabled entry for each tab. New buttons carry no
// selection, so showSelectedPage has to follow.
void RootPage::rebuildNavigation(const RootTabsState& state) {
  builtTabs_ = state.tabs;
  builtEnabled_ = state.enabled;
  builtLayout_ = layout_;
  clearChildren(*rail_);
  clearChildren(*bottomBar_);
  const bool expanded = layout_ == RootNavLayout::railExpanded;
  for (std::size_t i = 0; i < state.tabs.size(); ++i) {
    const RootTab& tab = state.tabs[i];
    const std::string module(enumName(tab.module));
    const int index = static_cast<int>(i);
    // Captures by reference because it is called only within this turn of the loop; the click
    // handler it connects lives longer and therefore copies the index.
    auto item = [&](bool inRail) {
      auto* button = Gtk::make_managed<Gtk::Button>();
      button->get_style_context()->add_class("tarvex-root-nav-item");
      const bool horizontal = inRail && expanded;
      auto* content = Gtk::make_managed<Gtk::Box>(horizontal ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL,
                                                  horizontal ? 12 : 4);
      auto* pill = Gtk::make_managed<NavPill>();
      pill->get_style_context()->add_class("tarvex-root-nav-pill");
      auto* icon = Gtk::make_managed<Gtk::Image>();
      icon->set_from_icon_name(tab.icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
      icon->set_pixel_size(24);
      pill->pack_start(*icon, Gtk::PACK_EXPAND_WIDGET);
      pill->set_halign(horizontal ? Gtk::ALIGN_START : Gtk::ALIGN_CENTER);
      auto* label = Gtk::make_managed<Gtk::Label>(tab.label);
      label->set_name("root-nav-label");
      label->set_ellipsize(Pango::ELLIPSIZE_END);
      if (horizontal) label->set_xalign(0);
      content->pack_start(*pill, Gtk::PACK_SHRINK);
      content->pack_start(*label, horizontal ? Gtk::PACK_EXPAND_WIDGET : Gtk::PACK_SHRINK);
      content->set_valign(Gtk::ALIGN_CENTER);
      button->add(*content);
      button->set_tooltip_text(tab.label);
      if (horizontal) button->get_style_context()->add_class("expanded");
      const bool enabled = state.enabled[i];
      if (inRail) {
        button->set_name("root-rail-" + module);
        setCssClass(*button, "inert", !enabled);  // still selectable: the tap is refused with a message
      } else {
        button->set_name("root-bottom-" + module);
        // Here a refused tab cannot be tapped at all, so no message follows.
        button->set_sensitive(enabled);
      }
      button->signal_clicked().connect([this, index] { selectTab(index); });
      return button;
    };
    rail_->pack_start(*item(true), Gtk::PACK_SHRINK);
    bottomBar_->pack_start(*item(false), Gtk::PACK_EXPAND_WIDGET);
  }
  rail_->set_size_request(expanded ? kExpandedRailWidth : kRailWidth, -1);
  rail_->show_all_children();
  bottomBar_->show_all_children();
}

// Brings title, marks and page in line with the selection; without a selected tab everything stays
// as it is. The marks are found by widget name, so the "root-rail-" and "root-bottom-" prefixes
// must match those given in rebuildNavigation.
void RootPage::showSelectedPage(const RootTabsState& state) {
  const RootTab* tab = state.selectedTab();
  if (!tab) return;
  appBar_->setSectionTitle(tab->sectionTitle);
  for (std::size_t i = 0; i < state.tabs.size(); ++i) {
    const std::string module(enumName(state.tabs[i].module));
    const bool selected = static_cast<int>(i) == state.selected;
    for (Gtk::Widget* child : rail_->get_children())
      if (child->get_name() == "root-rail-" + module) setCssClass(*child, "selected", selected);
    for (Gtk::Widget* child : bottomBar_->get_children())
      if (child->get_name() == "root-bottom-" + module) setCssClass(*child, "selected", selected);
  }
  // Open with its guard refusing only when no tab's guard passes (the till
  // alone, without a turn): the page is not made, the refusal shows instead.
  if (!state.enabled[static_cast<std::size_t>(state.selected)]) {
    showRefusedTab(state.turnOpen ? AppExceptionKind::unauthorized : AppExceptionKind::noOpenWorkingTurn);
    return;
  }
  // A tab's page is made on its first visit and kept while others show.
  if (!madePages_.contains(tab->routeName)) {
    // Without a factory, or when it returns null, an empty box takes the page's place. The route
    // then still has a child to show, and the factory is not asked again at the next visit.
    std::unique_ptr<Gtk::Widget> page = pageFactory_ ? pageFactory_(tab->routeName) : nullptr;
    if (!page) page = std::make_unique<Gtk::Box>();
    auto* holder = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    holder->set_name("root-page-" + tab->routeName);
    holder->pack_start(*page, Gtk::PACK_EXPAND_WIDGET);
    holder->show_all();
    pages_->add(*holder, tab->routeName);
    // The map owns the page, while the managed holder belongs to the stack. That split is why
    // rebuildInLanguage clears the map before it deletes the holders.
    madePages_.emplace(tab->routeName, std::move(page));
  }
  pages_->set_visible_child(tab->routeName);
}

void RootPage::showRefusedTab(AppExceptionKind refusal) {
  // One refusal panel exists at a time and is reused while the reason stays the same. A new reason
  // discards it first, because both would use the child name "refused".
  if (refusedPage_ == nullptr || refusedKind_ != refusal) {
    if (refusedPage_ != nullptr) discardChild(*pages_, *refusedPage_);
    const bool noTurn = refusal == AppExceptionKind::noOpenWorkingTurn;
    EmptyState::Options options{
        .icon = noTurn ? 0xF339 : 0xF197,  // a clock, a padlock
        .title = (noTurn ? AppException::noOpenWorkingTurn() : AppException::unauthorized()).message()};
    // The button appears only where it can help: opening a turn cures a missing turn but not a
    // missing permission, and without the hook it would do nothing.
    if (noTurn && hooks_.openTurn) {
      options.actionLabel = std::string(currentL10n()->sAbrirTurno());
      options.onAction = hooks_.openTurn;
    }
    auto* page = Gtk::make_managed<EmptyState>(std::move(options));
    page->set_name("root-tab-refused");
    page->set_valign(Gtk::ALIGN_CENTER);
    pages_->add(*page, "refused");
    refusedPage_ = page;
    refusedKind_ = refusal;
  }
  pages_->set_visible_child("refused");
}

// A successful selection needs nothing more here, as the notifier's stream leads to render; a
// refusal is turned into a notification with its reason.
void RootPage::selectTab(int index) {
  switch (tabs_->select(index)) {
    case RootTabsNotifier::Selection::selected:
      break;
    case RootTabsNotifier::Selection::refusedNoOpenTurn:
      container_.read(notificationProvider.notifier())->notify(AppException::noOpenWorkingTurn());
      break;
    case RootTabsNotifier::Selection::refusedUnauthorized:
      container_.read(notificationProvider.notifier())->notify(AppException::unauthorized());
      break;
  }
}

// Chooses the layout from the width just given, before the base class shares that width among the
// children, so they are placed in the new layout at once. The minimum the present layout asks for
// goes into settle as well, and its answer, not the raw width, decides.
void RootPage::on_size_allocate(Gtk::Allocation& allocation) {
  int minimum = 0;
  int natural = 0;
  get_preferred_width(minimum, natural);
  const int width = settledWidth_.settle(allocation.get_width(), minimum);
  // The number of tabs counts too, so the same width can lead to different layouts for different
  // users.
  applyLayout(rootNavLayout(width, tabs_->state().tabs.size()), !hasDrawer(width));
  Gtk::Box::on_size_allocate(allocation);
}

// Put off to an idle moment because the rebuild deletes the bar and the pages, and the request may
// come from a widget inside one of them.
void RootPage::retranslate() {
  // A member function of this trackable page: dropped if the page goes first.
  Glib::signal_idle().connect_once(sigc::mem_fun(*this, &RootPage::rebuildInLanguage));
}

void RootPage::rebuildInLanguage() {
  // The drawer's texts were set when it was built; the next opening makes a new one in the new
  // language.
  closeDrawer();
  if (auto* shell = dynamic_cast<Gtk::Box*>(appBar_->get_parent())) {
    delete appBar_;
    appBar_ = Gtk::make_managed<ResponsiveAppBar>(container_, hooks_, [this] { openDrawer(); });
    shell->pack_start(*appBar_, Gtk::PACK_SHRINK);
    // pack_start puts the new bar last, under the bottom bar; this moves it back to the top.
    shell->reorder_child(*appBar_, 0);
    // Shows the bar itself; its two rows are marked no-show-all, so the hidden form stays hidden.
    appBar_->show_all();
  }
  // The pages first, then the holders they were packed in.
  madePages_.clear();
  // get_children returns a list of its own, so removing holders during the loop does not disturb
  // it.
  for (Gtk::Widget* holder : pages_->get_children()) {
    if (holder == refusedPage_) continue;
    pages_->remove(*holder);
    delete holder;
  }
  // An empty record differs from a list with tabs in it, so render rebuilds the navigation with
  // new labels.
  builtTabs_.clear();
  // The new bar starts in its narrow form. Without this reset applyLayout would see no change and
  // leave it narrow in a wide window.
  laidOut_ = false;
  refresh();
}

// Stores the layout first, because rebuildNavigation reads layout_ to shape the buttons, and works
// out beforehand whether anything differs from the stored values.
void RootPage::applyLayout(RootNavLayout layout, bool desktop) {
  const bool changed = !laidOut_ || layout != layout_ || desktop != desktop_;
  layout_ = layout;
  desktop_ = desktop;
  laidOut_ = true;
  // The expanded rail needs differently shaped buttons, so a new layout means new navigation; the
  // selection is then marked again, since the rebuild drops it. With no tabs there is nothing to
  // build.
  if (builtLayout_ != layout_ && !tabs_->state().tabs.empty()) {
    rebuildNavigation(tabs_->state());
    showSelectedPage(tabs_->state());
  }
  // This runs at each allocation, so an unchanged layout must not touch the widgets again and ask
  // for more layout work.
  if (!changed) return;
  const bool rail = layout == RootNavLayout::rail || layout == RootNavLayout::railExpanded;
  rail_->set_visible(rail);
  railDivider_->set_visible(rail);
  bottomBar_->set_visible(layout == RootNavLayout::bottomBar);
  appBar_->setDesktop(desktop);
  // The desktop form has no menu button, and openDrawer refuses to open there, so a drawer left
  // from a narrow window goes.
  if (desktop) closeDrawer();
}

void RootPage::openDrawer() {
  // At most one drawer exists at a time; a non-null drawerLayer_ means it is open.
  if (drawerLayer_ || desktop_) return;
  auto* layer = Gtk::make_managed<Gtk::Overlay>();
  layer->set_name("drawer-layer");
  auto* scrim = Gtk::make_managed<Gtk::EventBox>();
  scrim->set_name("drawer-scrim");
  scrim->get_style_context()->add_class("tarvex-drawer-scrim");
  scrim->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  scrim->signal_button_release_event().connect([this](GdkEventButton*) {
    closeDrawer();
    return true;
  });
  // The scrim is the layer's main child and fills it, while the drawer is an overlay above it, so
  // a tap beside the drawer lands on the scrim and closes it.
  layer->add(*scrim);
  auto* drawer = Gtk::make_managed<MobileMenuDrawer>(container_, *this, hooks_, [this] { closeDrawer(); });
  drawer->set_halign(Gtk::ALIGN_START);
  // Leaves at least 56 of the scrim free to tap where the page is that wide: a page 360 wide gives
  // the full 304, one 320 wide gives 264. Below 56 the inner limit keeps the request from going
  // negative, which GTK would read as unset or reject.
  drawer->set_size_request(std::min(kDrawerWidth, std::max(0, get_allocated_width() - 56)), -1);
  layer->add_overlay(*drawer);
  layer->show_all();
  frame_->add_overlay(*layer);
  drawerLayer_ = layer;
}

// May be called with no drawer open, as several callers do so without asking first. The member is
// cleared before the layer is removed, so a further call during the removal returns at once.
void RootPage::closeDrawer() {
  if (!drawerLayer_) return;
  Gtk::Widget* layer = drawerLayer_;
  drawerLayer_ = nullptr;
  // It leaves the frame now and is freed after the current event, whose
  // handler (one of the drawer's entries) may still be running.
  static_cast<Gtk::Container*>(frame_)->remove(*layer);
  freeAfterCurrentEvent(*layer);
}

}  // namespace tarvex
