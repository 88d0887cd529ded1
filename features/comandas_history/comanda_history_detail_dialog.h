// SPDX-License-Identifier: MIT
#pragma once

#include "data/models/comanda_history_entry.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

/// Opens the details of one kitchen order of the history (large, with the
/// display id as subtitle); does not wait for it. Widget names:
/// "history-detail", "history-detail-items", "history-detail-item".
void showComandaHistoryDetailDialog(Gtk::Widget& context, const ComandaHistoryEntry& entry);

}  // namespace tarvex
