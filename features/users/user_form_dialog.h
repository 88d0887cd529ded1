// SPDX-License-Identifier: MIT
#pragma once
// The dialog in which an administrator creates an account (no parameter) or
// edits one: name, password (new accounts), role and, for an area worker,
// the areas. Closing it with changes asks first.
#include <optional>

#include "presentation/users/user_form_model.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

/// Opens the form over the context's window; returns at once.
void showUserFormDialog(Gtk::Widget& context, ProviderContainer& container,
                        std::optional<UpsertUserParam> param = std::nullopt);

}  // namespace tarvex
