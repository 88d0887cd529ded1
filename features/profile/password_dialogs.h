// SPDX-License-Identifier: MIT
#pragma once
// The two password dialogs: one's own (the current password proved) and an
// administrator's for another user. Both ask before closing with input.
#include <string>

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

/// The signed-in user's own password; returns at once.
void showOwnPasswordDialog(Gtk::Widget& context, ProviderContainer& container, std::string userId);
/// Another user's password, set without the current one; returns at once.
void showChangePasswordView(Gtk::Widget& context, ProviderContainer& container, std::string userId);

}  // namespace tarvex
