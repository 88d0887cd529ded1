// SPDX-License-Identifier: MIT
#pragma once
// The waste record form: registers waste of a product or an ingredient in
// the open turn, and for administrators corrects (with a reason) or deletes
// a recorded one.

#include <functional>
#include <optional>
#include <string>

#include "data/tables/mermas.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

/// Opens the form, empty without a record; returns at once.
///
/// Widget names: "merma-form", "merma-form-kind", "merma-form-item" (the
/// selector; its search dialog "merma-item-search" with entries
/// "merma-item-<id>"), "merma-form-reason", "merma-form-quantity",
/// "merma-form-description", "merma-form-correction", "merma-form-delete",
/// "merma-form-cancel", "merma-form-save".
void showMermaFormDialog(Gtk::Widget& context, ProviderContainer& container, std::optional<Merma> record = std::nullopt);

/// The deletion's confirmation with the administrator's reason; on success
/// `onDeleted` runs and the notification sMermaEliminadaExitosamente shows.
void confirmDeleteMerma(Gtk::Widget& context, ProviderContainer& container, std::string id,
                        std::function<void()> onDeleted = {});

}  // namespace tarvex
