// SPDX-License-Identifier: MIT
#pragma once
// The table screens' kit declared ahead, for the headers of the screens that
// hold pointers to its parts.

namespace tarvex {

class AsyncContent;
class RecordFilterBar;
template <class Row>
class RecordTableFrame;
template <class T>
class SortableDataTable;

}  // namespace tarvex
