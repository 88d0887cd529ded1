// SPDX-License-Identifier: MIT
#pragma once
// Narrows a product search to one category, to the products without one, or
// to all: a side panel that collapses to its icons, or, for narrow layouts,
// a strip of chips. Both read and write the category choice of the search
// key (the route name), so every part of one search block agrees.
//
//   auto* panel = Gtk::make_managed<ProductCategoryNavigator>(container, "PosRoute", false);
//
// Widget names: "category-navigator", "category-entry-all",
// "category-entry-none", "category-entry-<category id>" (rows and chips
// alike), "category-panel-toggle".
#include <gtkmm/box.h>

#include <memory>
#include <string>
#include <vector>

#include "core/async/clock.h"
#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "features/common/layout/clock_tween.h"
#include "presentation/product_search/product_category_entries.h"

namespace Gtk {
class Button;
class Label;
class ScrolledWindow;
}  // namespace Gtk

namespace tarvex {

class AsyncContent;
class ProviderContainer;
class ProductCategoryToggleGlyph;

class ProductCategoryNavigator : public Gtk::Box {
 public:
  /// `horizontal`: the chip strip; otherwise the side panel, whose width and
  /// chevron move over 250 ms of `clock`.
  ProductCategoryNavigator(ProviderContainer& container, std::string searchKey, bool horizontal,
                           std::shared_ptr<Clock> clock = systemClock());
  ~ProductCategoryNavigator() override;

  bool isCollapsed() const { return collapsed_; }
  /// The panel's width as the animation has it now.
  int panelWidth() const;

 private:
  void renderEntries();
  Gtk::Widget* makeChip(const ProductCategoryEntry& entry, std::size_t index);
  Gtk::Widget* makeRow(const ProductCategoryEntry& entry, std::size_t index);
  Gtk::Widget* makeHeader();
  /// The loading and failed faces around the entries' box.
  Gtk::Widget* faces(Gtk::Box& content);
  void applyCollapsed(bool collapsed, bool animate);
  void refreshSelection();
  void select(const ProductCategorySelection& selection);
  std::string entryName(const ProductCategoryEntry& entry) const;

  ProviderContainer& container_;
  std::string searchKey_;
  bool horizontal_;
  std::shared_ptr<Clock> clock_;
  AsyncValue<std::vector<ProductCategory>> categories_ = AsyncValue<std::vector<ProductCategory>>::loading();
  ProductCategorySelection selection_ = AllProductCategories{};
  bool collapsed_ = false;
  Gtk::Box* content_ = nullptr;
  AsyncContent* faces_ = nullptr;
  Gtk::Box* header_ = nullptr;
  Gtk::Box* headerTitle_ = nullptr;
  Gtk::Button* toggle_ = nullptr;
  ProductCategoryToggleGlyph* chevron_ = nullptr;
  struct EntryWidgets {
    Gtk::Button* button;
    Gtk::Widget* icon;
    ProductCategoryEntry entry;
  };
  std::vector<EntryWidgets> entryWidgets_;
  std::vector<Gtk::Label*> rowLabels_;
  std::unique_ptr<ClockTween> width_;
  std::unique_ptr<ClockTween> turn_;
  std::unique_ptr<ClockTween> labelFade_;
  Subscription categoriesHeard_;
  Subscription selectionHeard_;
  Subscription collapsedHeard_;
};

}  // namespace tarvex
