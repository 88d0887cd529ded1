// SPDX-License-Identifier: MIT
#pragma once
// The page of a filtered record list (expenses, fixed expenses, waste,
// purchases, sales, returns, the kitchen order and shift histories): the
// filter bar on top, under it the loading, error and empty faces of the
// records (a row of key figures above the table when asked) and the floating
// create button when the list creates.
//
//   const RecordListPage parts = layOutRecordList(*this, RecordListOptions{.name = "purchases", …});
//   frame_ = std::make_unique<RecordTableFrame<Purchase>>(*parts.faces, *parts.table);

#include <functional>
#include <string>

#include "features/common/layout/placeholders.h"

namespace Gtk {
class Box;
class Widget;
}  // namespace Gtk

namespace tarvex {

class AsyncContent;

struct RecordListOptions {
  /// The page's name and style class; the faces are "<name>-content" unless
  /// `facesName` names them.
  std::string name{};
  std::string facesName{};
  /// The filter bar, a managed widget.
  Gtk::Widget* filters = nullptr;
  std::string errorTitle{};
  EmptyState::Options empty{};
  /// A managed placeholder as the empty face, in place of an EmptyState of `empty`.
  Gtk::Widget* emptyFace = nullptr;
  /// A box for the key figures above the table, `kpiInset` in from each side.
  bool withKpis = false;
  int kpiInset = 4;
  /// The create button, when `onCreate` is given.
  int createIcon = 0;
  std::string createLabel{};
  std::string createName{};
  std::function<void()> onCreate{};
};

struct RecordListPage {
  AsyncContent* faces = nullptr;
  /// The key figures' box (withKpis only).
  Gtk::Box* kpis = nullptr;
  /// Where the table goes.
  Gtk::Box* table = nullptr;
};

/// Fills `page` (a vertical box) and shows it all.
RecordListPage layOutRecordList(Gtk::Box& page, RecordListOptions options);

}  // namespace tarvex
