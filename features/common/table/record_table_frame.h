// SPDX-License-Identifier: MIT
#pragma once
// The table part of a filtered list screen (waste, stock movements, the
// audit log, sales, returns, the kitchen order and shift histories): the
// loading, error and empty faces of its rows, and one sortable table that
// takes each new list in place. The filter line is the subtitle of its
// export: a new line builds the table again (its sort starts afresh), or,
// with FilterLine::retitles, is written into the table kept.
//
//   frame_.render(rows_, mermasColumns(*l10n), description,
//                 [this](const auto& rows, auto columns, const std::string& description) {
//                   return Gtk::make_managed<SortableDataTable<NamedMerma>>(rows, std::move(columns), ...);
//                 });
#include <gtkmm/box.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/providers/async_value.h"
#include "features/common/kit/async_content.h"
#include "features/common/table/sortable_data_table.h"
#include "features/common/kit/clear_children.h"

namespace tarvex {

/// What a new filter line does to the table shown.
enum class FilterLine { rebuilds, retitles };

template <class Row>
class RecordTableFrame {
 public:
  using Table = SortableDataTable<Row>;
  using Columns = std::vector<SortableColumn<Row>>;
  /// Makes the table (a managed widget) for rows, columns and the filter line.
  using Build = std::function<Table*(const std::vector<Row>&, Columns, const std::string& description)>;

  /// `content` shows the faces; its content face holds `holder`, where the table goes.
  RecordTableFrame(AsyncContent& content, Gtk::Box& holder, FilterLine filterLine = FilterLine::rebuilds)
      : content_(&content), holder_(&holder), filterLine_(filterLine) {}

  void render(const AsyncValue<std::vector<Row>>& rows, Columns columns, const std::string& description,
              const Build& build) {
    if (rows.isLoading() && !rows.hasValue()) return showFace([this] { content_->showLoading(); });
    if (rows.hasError()) return showFace([&] { content_->showError(rows.error()); });
    if (rows.value().empty()) return showFace([this] { content_->showEmpty(); });
    if (table_ != nullptr && (description == description_ || filterLine_ == FilterLine::retitles)) {
      description_ = description;
      table_->setData(rows.value(), std::move(columns), description);
      content_->showContent();
      return;
    }
    table_ = nullptr;
    description_ = description;
    clearChildren(*holder_);
    table_ = build(rows.value(), std::move(columns), description);
    holder_->pack_start(*table_, Gtk::PACK_EXPAND_WIDGET);
    holder_->show_all();
    content_->showContent();
  }

  /// The table shown, or nullptr while a face is.
  Table* table() const { return table_; }

  /// The next render builds the table anew (what its cells show changed).
  void renewTable() { table_ = nullptr; }

  /// A new filter line between two lists (the names it shows arrived).
  void retitle(const std::string& description) {
    description_ = description;
    if (table_ != nullptr) table_->setExportSubtitle(description);
  }

 private:
  template <class Show>
  void showFace(Show show) {
    table_ = nullptr;
    show();
  }

  AsyncContent* content_;
  Gtk::Box* holder_;
  FilterLine filterLine_;
  Table* table_ = nullptr;
  std::string description_;
};

}  // namespace tarvex
