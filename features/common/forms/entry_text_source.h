// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "presentation/forms/text_source.h"

namespace Gtk {
class Entry;
}

namespace tarvex {

/// The text of an entry for a DirtyTracker. After the entry is destroyed the
/// source keeps giving the last text it held.
std::shared_ptr<const TextSource> entryTextSource(Gtk::Entry& entry);

}  // namespace tarvex
