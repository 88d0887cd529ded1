// SPDX-License-Identifier: MIT
#pragma once
// The page of a configuration list (areas, taxes, customers, …): a column of
// cards and a summary panel, side by side when wide and the summary above
// when narrow, the loading, error and empty faces, and a floating create
// button.
//
//   class AreasView : public CardListPage { … };
//   page.render(areas_, [this](const Area& area) { return makeCard(area); },
//               [this](const std::vector<Area>& areas) { renderSummary(areas); });

#include <gtkmm/box.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/providers/async_value.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/placeholders.h"

namespace tarvex {

/// Widget names: "<name>" (the page, and its faces "<name>-loading",
/// "<name>-error", "<name>-empty" unless `facesName` names them),
/// "<name>-list", "<name>-summary" and the create button's `createName`.
class CardListPage : public Gtk::Box {
 public:
  struct Options {
    std::string name{};
    /// The faces' name when it is not `name`.
    std::string facesName{};
    std::string errorTitle{};
    EmptyState::Options empty{};
    int createIcon = 0;
    std::string createLabel{};
    std::string createName{};
    std::function<void()> onCreate{};
    /// Above the scrolled part (a search field); a managed widget.
    Gtk::Widget* header = nullptr;
    /// A narrow page shows no summary rather than the summary above the cards.
    bool summaryOnlyWhenWide = false;
    int wideFrom = 1024;
  };
  explicit CardListPage(Options options);
  ~CardListPage() override;

  /// The faces of `items`: loading until a first value, the error, the empty
  /// face, or a card per item (`makeCard` gives a managed widget) and the
  /// summary, which `renderSummary` fills anew.
  template <class Item, class MakeCard, class RenderSummary>
  void render(const AsyncValue<std::vector<Item>>& items, MakeCard makeCard, RenderSummary renderSummary) {
    if (items.isLoading()) return faces_->showLoading();
    if (items.hasError()) return faces_->showError(items.error());
    if (items.value().empty()) return faces_->showEmpty();
    clearChildren(*list_);
    for (const Item& item : items.value()) list_->pack_start(*makeCard(item), Gtk::PACK_SHRINK);
    list_->show_all();
    renderSummary(items.value());
    faces_->showContent();
  }

  /// Puts a managed widget at the top of the scrolled part, above the cards.
  void addPageHeader(Gtk::Widget& header);

  AsyncContent& faces() { return *faces_; }
  Gtk::Box& list() const { return *list_; }
  /// The summary panel emptied, with its title: the panel to fill, then to
  /// show with showSummary().
  Gtk::Box& clearedSummary();
  void showSummary();

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void layOut(bool wide);

  int wideFrom_;
  bool summaryOnlyWhenWide_;
  AsyncContent* faces_ = nullptr;
  Gtk::Box* page_ = nullptr;
  Gtk::Box* columns_ = nullptr;
  Gtk::Box* list_ = nullptr;
  Gtk::Box* summary_ = nullptr;
  std::optional<bool> wide_;
};

}  // namespace tarvex
