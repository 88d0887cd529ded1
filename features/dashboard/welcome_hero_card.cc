// SPDX-License-Identifier: MIT
#include "features/dashboard/welcome_hero_card.h"

#include <gtkmm/label.h>
#include <gtkmm/levelbar.h>

#include <array>

#include "core/async/completion.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/providers/auth_provider.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/kit_button.h"
#include "features/common/theme/brand_gradient_box.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/own_colour_css.h"
#include "features/dashboard/dashboard_table.h"
#include "features/reports/report_icons.h"
#include "features/working_turn/open_working_dialog.h"
#include "presentation/dashboard/dashboard_display.h"
#include "presentation/dashboard/dashboard_provider.h"
#include "presentation/dashboard/onboarding_progress.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/working_turn/current_working_turn.h"

namespace tarvex {
namespace {

// Greets a new business and leads it through three steps up to its first sale. Changes of the
// user, the onboarding progress or the product count queue a render, which reads the providers
// afresh and rebuilds the header and the step tiles. The first two step buttons only navigate. The
// third starts a coroutine that makes sure a working turn is open, through a dialog if need be,
// before it goes to the point of sale. That coroutine can outlast the card, so it checks after
// each wait that the card still exists.
const ComponentCss welcomeCss("dashboard-welcome", R"(
box.dashboard-welcome-header { padding: 20px 24px; }
label.dashboard-welcome-greeting { font-family: "Poppins"; font-size: 20px; font-weight: 700; }
label.dashboard-welcome-subtitle { font-family: "Poppins"; font-size: 13px; }
label.dashboard-welcome-count { font-family: "Poppins"; font-size: 14px; font-weight: 700; }
box.dashboard-welcome-wave { background-color: alpha(@readable_on_primary, 0.2); border-radius: 22px; min-width: 44px; min-height: 44px; }
levelbar.dashboard-welcome-bar trough { min-height: 6px; border-radius: 3px; border: none; background-color: alpha(@readable_on_primary, 0.3); }
levelbar.dashboard-welcome-bar block.filled { border-radius: 3px; border: none; background-color: alpha(@readable_on_primary, 0.95); }
levelbar.dashboard-welcome-bar block.empty { border: none; background-color: transparent; }
box.dashboard-step { border-radius: 12px; padding: 14px; border: 1px solid alpha(@outline_variant, 0.6);
  background-color: alpha(@surface_container_high, 0.4); }
box.dashboard-step.done { border: 2px solid alpha(@tertiary, 0.5); background-color: alpha(@tertiary, 0.08); }
box.dashboard-step.current { border: 2px solid @primary; background-color: alpha(@primary, 0.08); }
label.dashboard-step-title { font-family: "Poppins"; font-size: 14px; font-weight: 600; color: @on_surface; }
label.dashboard-step-description { font-size: 12px; color: @on_surface_variant; }
label.dashboard-step-badge { min-width: 26px; min-height: 26px; border-radius: 13px; font-weight: 700; font-size: 12px; }
label.dashboard-step-badge.done { background-color: @tertiary; color: @on_tertiary; }
label.dashboard-step-badge.current { background-color: @primary; color: @on_primary; }
label.dashboard-step-badge.other { border: 1.5px solid @outline; color: @on_surface_variant; }
)");

// Sizes the array of stepsData(), bounds the loop over progress.done and is the total in the
// header, so a new step has to be added in all of them together.
constexpr int kStepCount = 3;
constexpr int kProgressBarWidth = 110;
// The bundled font has no waving hand: the handshake greets instead.
constexpr int kGreetingIcon = 0xF250;

// What one step tile shows and where its button leads.
struct StepData {
  std::string title;
  std::string description;
  std::string action;
  int icon = 0;
  std::string route;  ///< empty: the first-sale action
};

std::array<StepData, kStepCount> stepsData() {
  const auto l10n = currentL10n();
  return {{{std::string(l10n->sPasoCrearProductosTitulo()), std::string(l10n->sPasoCrearProductosDesc()),
            std::string(l10n->sIrAProductos()), IconCodes::inventory, "ProductsRoute"},
           {std::string(l10n->sPasoConfigurarPagosTitulo()), std::string(l10n->sPasoConfigurarPagosDesc()),
            std::string(l10n->sIrAGestion()), IconCodes::payment, "ManagementRoute"},
           {std::string(l10n->sPasoPrimeraVentaTitulo()), std::string(l10n->sPasoPrimeraVentaDesc()),
            std::string(l10n->sIrAlPos()), reportIcon("point_of_sale"), ""}}};
}

/// The current working turn once it has been read, waiting while it loads.
Task<std::optional<WorkingTurnViewModel>> settledTurn(ProviderContainer& container) {
  // A snapshot: it does not follow later changes, which is why it is read again after the wait.
  CurrentWorkingTurnState state = container.read(currentWorkingTurnProvider);
  if (state.isLoading()) {
    Completer<void> read;
    // watch is a local of the coroutine, so it lives on across the co_await and keeps the listener
    // in place until the wait is over. Notifications that still report loading are passed over.
    auto watch = container.listen(currentWorkingTurnProvider, [read](const CurrentWorkingTurnState& now) mutable {
      if (!now.isLoading()) read.complete();
    });
    co_await read.task();
    // The first snapshot still says loading, so returning it would give no turn at all.
    state = container.read(currentWorkingTurnProvider);
  }
  // A failed read gives an empty result, the same as having no turn, so startFirstSale() then
  // offers the dialog.
  co_return state.hasValue() ? state.value() : std::nullopt;
}

// A turn with an end time is over and counts as not open, as does no turn.
bool isOpen(const std::optional<WorkingTurnViewModel>& turn) { return turn && !turn->endTime; }

}  // namespace

WelcomeHeroCard::WelcomeHeroCard(ProviderContainer& container, std::function<void(const std::string&)> navigate)
    : SelfRenderingBox(Gtk::ORIENTATION_VERTICAL, 16, [](int width) { return width >= kWelcomeWideFrom; }, true),
      container_(container),
      navigate_(std::move(navigate)) {
  set_name("dashboard-welcome");
  get_style_context()->add_class("tarvex-card");
  set_border_width(0);
  // The handlers ignore the value they are given: render() reads all of its data from the
  // container, so any of the three sources only has to ask for a rebuild.
  subscriptions_ += container_.listen(authProvider, [this](const auto&) { queueRender(); });
  subscriptions_ += container_.listen(onboardingProgressProvider, [this](const auto&) { queueRender(); });
  subscriptions_ += container_.listen(dashboardProductsCountProvider, [this](const auto&) { queueRender(); });
  // The listeners merely queue work, so this direct call gives the card its first content before
  // the constructor returns.
  render();
}

// The body of a destructor runs before the members are destroyed, so the liveness ends while the
// card is still whole. A startFirstSale() still waiting then finds it ended.
WelcomeHeroCard::~WelcomeHeroCard() { WidgetLiveness(*this).end(); }

// Builds the gradient band with the greeting and the progress. The two parts stand side by side
// when wide and one above the other when narrow.
Gtk::Widget* WelcomeHeroCard::header(int completed, int steps) {
  const auto l10n = currentL10n();
  const std::optional<UserViewModel> user = container_.read(authProvider);
  // The personal greeting needs both a signed-in user and a name that is not empty; otherwise the
  // general one is used.
  const std::string greeting =
      user && !user->name.empty() ? l10n->sBienvenidoArg0(user->name) : std::string(l10n->sBienvenido());
  auto* gradient = Gtk::make_managed<BrandGradientBox>(16.0);
  // The text colour is computed from the gradient's starting colour, so it stays readable when the
  // brand colour changes. It is set on each label, since a style sheet shared by all cards could
  // not hold a computed value.
  const std::string ink = "label { color: " + cssColour(readableOn(gradient->gradient().start)) + "; }";
  const auto inked = [&ink](Gtk::Label* label) {
    setOwnColourCss(*label, ink);
    return label;
  };
  auto* box = Gtk::make_managed<Gtk::Box>(wide() ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL, 16);
  box->get_style_context()->add_class("dashboard-welcome-header");
  auto* identity = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
  auto* wave = Gtk::make_managed<Gtk::Box>();
  wave->get_style_context()->add_class("dashboard-welcome-wave");
  wave->set_valign(Gtk::ALIGN_CENTER);
  // GTK passes a child's expand flag up to its parent unless the parent sets its own. Without this
  // explicit false, the glyph's hexpand below would stretch the circle.
  wave->set_hexpand(false);  // the glyph centred in it, the circle at its own size
  auto* glyph = Gtk::make_managed<IconGlyph>(kGreetingIcon, 24);
  setOwnColourCss(*glyph, ink);
  glyph->set_hexpand(true);
  wave->pack_start(*glyph, Gtk::PACK_EXPAND_WIDGET);
  identity->pack_start(*wave, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->set_valign(Gtk::ALIGN_CENTER);
  auto* hello = inked(dashboardLabel(greeting, "dashboard-welcome-greeting"));
  hello->set_name("dashboard-welcome-greeting");
  texts->pack_start(*hello, Gtk::PACK_SHRINK);
  auto* subtitle =
      inked(dashboardLabel(std::string(l10n->sConfiguraTuNegocioParaEmpezarAVender()), "dashboard-welcome-subtitle", true));
  // A line limit works only together with wrapping and an ellipsis, so both calls are needed to
  // end a long subtitle after two lines.
  subtitle->set_lines(2);
  subtitle->set_ellipsize(Pango::ELLIPSIZE_END);
  texts->pack_start(*subtitle, Gtk::PACK_SHRINK);
  identity->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  box->pack_start(*identity, Gtk::PACK_EXPAND_WIDGET);

  auto* progress = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  progress->set_valign(Gtk::ALIGN_CENTER);
  progress->set_halign(wide() ? Gtk::ALIGN_END : Gtk::ALIGN_START);
  auto* count = inked(dashboardLabel(std::to_string(completed) + "/" + std::to_string(steps), "dashboard-welcome-count"));
  count->set_name("dashboard-welcome-progress");
  count->set_ellipsize(Pango::ELLIPSIZE_NONE);
  progress->pack_start(*count, Gtk::PACK_SHRINK);
  auto* bar = Gtk::make_managed<Gtk::LevelBar>();
  bar->set_name("dashboard-welcome-bar");
  bar->get_style_context()->add_class("dashboard-welcome-bar");
  bar->set_mode(Gtk::LEVEL_BAR_MODE_CONTINUOUS);
  bar->set_min_value(0);
  bar->set_max_value(1);
  // The cast avoids integer division, which would give 0 until the last step: 2 of 3 fills about
  // 0.67 of the bar. Zero steps leave it empty instead of dividing by zero.
  bar->set_value(steps > 0 ? static_cast<double>(completed) / steps : 0.0);
  bar->set_size_request(kProgressBarWidth, 6);
  bar->set_valign(Gtk::ALIGN_CENTER);
  progress->pack_start(*bar, Gtk::PACK_SHRINK);
  box->pack_start(*progress, Gtk::PACK_SHRINK);
  gradient->add(*box);
  return gradient;
}

void WelcomeHeroCard::render() {
  // Everything is rebuilt each time, so no pointer to a child may be kept in the card between
  // renders.
  clearChildren(*this);
  const WelcomeProgress progress =
      welcomeProgress(container_.read(dashboardProductsCountProvider), container_.read(onboardingProgressProvider));
  const auto l10n = currentL10n();
  const auto steps = stepsData();
  pack_start(*header(progress.completed, kStepCount), Gtk::PACK_SHRINK);
  auto* row = Gtk::make_managed<Gtk::Box>(wide() ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL, 12);
  row->set_name("dashboard-welcome-steps");
  // Side by side the tiles share the width equally; stacked, the same setting would force them all
  // to the height of the tallest.
  row->set_homogeneous(wide());
  row->set_margin_start(16);
  row->set_margin_end(16);
  row->set_margin_bottom(16);
  for (int i = 0; i < kStepCount; ++i) {
    const StepData& step = steps[i];
    const bool done = progress.done[i];
    const bool current = i == progress.current;
    // A finished step looks finished even if it is also the current one. With step 1 done and step
    // 2 current, the tiles read done, current, other.
    const char* state = done ? "done" : (current ? "current" : "other");
    const std::string number = std::to_string(i + 1);
    auto* tile = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    tile->set_name("dashboard-step-" + number);
    tile->get_style_context()->add_class("dashboard-step");
    tile->get_style_context()->add_class(state);
    tile->set_valign(Gtk::ALIGN_START);
    auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
    auto* badge = Gtk::make_managed<Gtk::Label>(done ? "✓" : number);
    badge->set_name("dashboard-step-badge-" + number);
    badge->get_style_context()->add_class("dashboard-step-badge");
    badge->get_style_context()->add_class(state);
    badge->set_valign(Gtk::ALIGN_START);
    badge->set_tooltip_text(std::string(done ? l10n->sPasoCompletado() : l10n->sPasoPendiente()));
    top->pack_start(*badge, Gtk::PACK_SHRINK);
    auto* title = dashboardLabel(step.title, "dashboard-step-title", true);
    title->set_valign(Gtk::ALIGN_CENTER);
    top->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
    tile->pack_start(*top, Gtk::PACK_SHRINK);
    tile->pack_start(*dashboardLabel(step.description, "dashboard-step-description", true), Gtk::PACK_SHRINK);
    // Copied for the click handler, because step refers to the local steps array, which ends with
    // this render.
    const std::string route = step.route;
    // Only the current step has the filled button; the others keep an outlined one that still
    // works, so the steps can be taken in any order.
    auto* button = Gtk::make_managed<KitButton>(
        KitButtonOptions{.variant = current ? KitButtonVariant::primary : KitButtonVariant::outline,
                         .size = KitButtonSize::small,
                         .icon = step.icon,
                         .label = step.action},
        [this, route] {
          // An empty route marks the first sale. A click handler cannot wait, so the coroutine is
          // handed to scope_ and the handler returns at once.
          if (route.empty()) return scope_.spawn(startFirstSale());
          // Without a navigation callback the button does nothing.
          if (navigate_) navigate_(route);
        });
    button->set_name("dashboard-step-button-" + number);
    button->set_halign(Gtk::ALIGN_START);
    tile->pack_start(*button, Gtk::PACK_SHRINK);
    row->pack_start(*tile, Gtk::PACK_EXPAND_WIDGET);
  }
  pack_start(*row, Gtk::PACK_SHRINK);
  show_all();
}

// Goes to the point of sale with an open turn, and gives up quietly if there is still none after
// the dialog.
Task<void> WelcomeHeroCard::startFirstSale() {
  WidgetLiveness liveness(*this);
  std::optional<WorkingTurnViewModel> turn = co_await settledTurn(container_);
  // The card may have been destroyed during the wait, so this check must come before any use of
  // its members, container_ included.
  if (liveness.mounted() == nullptr) co_return;
  if (!isOpen(turn)) {
    // The dialog's outcome is not used: it may have been closed without opening a turn, so the
    // turn itself is read again afterwards.
    co_await OpenWorkingDialog::show(*this, container_);
    if (liveness.mounted() == nullptr) co_return;
    turn = co_await settledTurn(container_);
    // Liveness is tested first, then the turn; a dialog left without opening one ends here and the
    // user stays on the dashboard.
    if (liveness.mounted() == nullptr || !isOpen(turn)) co_return;
  }
  if (navigate_) navigate_("PosRoute");
}

}  // namespace tarvex
