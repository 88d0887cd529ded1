// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/clock.h"
#include "core/streams/subscription.h"
#include "presentation/layout/settled_width.h"
#include "presentation/layout/sub_navigation_layout.h"
#include "repositories/navigation/sub_navigation.h"

namespace Gtk {
class Button;
class Image;
class Label;
class ScrolledWindow;
class Separator;
class Overlay;
}  // namespace Gtk

namespace tarvex {

class ClockTween;
class IconGlyph;
class ProviderContainer;
class TabsRouter;
class TarvexFilterChip;

/// @brief The frame of a section with several pages (management, settings,
/// reports): from 600 pixels a side rail, a 1-pixel divider and the page;
/// the collapsed rail shows each page's label under its icon, and every
/// destination carries its label as tooltip and accessible name;
/// narrower a scrolling strip of chips above the page. The rail is expanded
/// from 1024 unless the user collapsed it: the choice is kept per section
/// title for the rest of the run and shared by every shell of that title.
///
/// The layout is picked in size-allocate from the width the shell is given,
/// through SettledWidth (a small hysteresis at the breakpoints).
class SubNavigationShell : public Gtk::Box {
 public:
  /// Wide enough for a short label under each icon: a collapsed rail still
  /// names its pages.
  static constexpr int kCollapsedRailWidth = 96;

  struct Options {
    std::vector<SubNavigationDestination> destinations{};
    std::string sectionTitle{};
    std::string sectionIcon{};  // a theme icon name, as the destinations' icons
    std::shared_ptr<Clock> clock = systemClock();  // drives the rail's animations
  };
  SubNavigationShell(ProviderContainer& container, std::shared_ptr<TabsRouter> router, Gtk::Widget& child,
                     Options options);
  ~SubNavigationShell() override;

  SubNavigationLayout layout() const { return layout_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  struct Destination {
    Gtk::Button* railButton = nullptr;
    Gtk::Box* indicator = nullptr;
    Gtk::Image* railIcon = nullptr;
    Gtk::Label* railLabel = nullptr;
    Gtk::Label* railCaption = nullptr;
    TarvexFilterChip* chip = nullptr;
    Gtk::Image* chipIcon = nullptr;
  };

  Gtk::Widget* buildRail();
  Gtk::Widget* buildHeaderBand();
  Gtk::Widget* buildChipStrip();
  void applyLayout(SubNavigationLayout layout);
  void showSelection();
  void toggleCollapsed();

  ProviderContainer& container_;
  std::shared_ptr<TabsRouter> router_;
  Options options_;
  std::vector<Destination> destinations_;
  SettledWidth settledWidth_;
  std::optional<int> width_;
  std::optional<bool> collapsedChoice_;
  SubNavigationLayout layout_ = SubNavigationLayout::railCollapsed;
  bool laidOut_ = false;

  Gtk::Overlay* railArea_ = nullptr;
  Gtk::Box* rail_ = nullptr;
  Gtk::Separator* divider_ = nullptr;
  Gtk::ScrolledWindow* chipStrip_ = nullptr;
  Gtk::Box* bandContent_ = nullptr;
  Gtk::Image* sectionIcon_ = nullptr;
  Gtk::Label* sectionTitle_ = nullptr;
  Gtk::Button* collapseButton_ = nullptr;
  IconGlyph* chevron_ = nullptr;
  std::unique_ptr<ClockTween> bandInset_;
  std::unique_ptr<ClockTween> chevronTurn_;
  SubscriptionBag subscriptions_;
};

}  // namespace tarvex
