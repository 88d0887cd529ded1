// SPDX-License-Identifier: MIT
#pragma once
// The signed-in user's own profile: picture (a click chooses a new one),
// name and granted modules, the password change and the user's own audit
// entries. It follows the sign-in state.
#include <gtkmm/box.h>

#include <optional>
#include <vector>

#include "core/async/spawn.h"
#include "core/streams/subscription.h"
#include "data/models/user_view_model.h"
#include "data/tables/audit_logs.h"
#include "presentation/profile/profile_state.h"

namespace tarvex {

class AsyncContent;
class ProviderContainer;
struct AuthState;

class UserProfileContent : public Gtk::Box {
 public:
  explicit UserProfileContent(ProviderContainer& container);
  ~UserProfileContent() override;

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void follow(const AuthState& state);
  void rebuild();
  Gtk::Widget* infoSection(const UserViewModel& user);
  Gtk::Widget* modulesSection(const UserViewModel& user);
  Gtk::Widget* securitySection(const UserViewModel& user);
  Gtk::Widget* auditSection();
  Gtk::Widget* section(const std::string& name, const std::string& title, int icon, Gtk::Widget& child);
  void renderAudit();
  Task<void> chooseAvatar(std::string userId);

  ProviderContainer& container_;
  std::optional<UserViewModel> user_;
  int stateKind_ = -1;
  std::exception_ptr error_;
  ProfileLayout layout_ = profileLayoutFor(0);
  bool laidOut_ = false;
  std::vector<AuditLog> audit_;
  AsyncContent* states_ = nullptr;
  Gtk::Box* body_ = nullptr;
  Gtk::Box* auditRows_ = nullptr;
  Subscription signIn_;
  Subscription auditWatch_;
  AsyncScope scope_;
};

/// The page of the profile route: the profile content in a page frame.
class UserProfilePage : public Gtk::Box {
 public:
  explicit UserProfilePage(ProviderContainer& container);
};

/// The profile as a large dialog titled "Mi Perfil"; returns at once.
void showUserProfileDialog(Gtk::Widget& context, ProviderContainer& container);

}  // namespace tarvex
