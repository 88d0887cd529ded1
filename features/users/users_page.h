// SPDX-License-Identifier: MIT
#pragma once
// The staff accounts: a search by name, the list with each account's edit and
// delete, its details, and a button for a new account.
#include <gtkmm/box.h>

#include <memory>
#include <vector>

#include "core/async/spawn.h"
#include "core/streams/subscription.h"
#include "data/models/user_view_model.h"

namespace Gtk {
class Entry;
class Label;
class ListBox;
class ScrolledWindow;
}  // namespace Gtk

namespace tarvex {

class AsyncContent;
class ProviderContainer;
template <class T>
class AsyncValue;

class UsersPage : public Gtk::Box {
 public:
  explicit UsersPage(ProviderContainer& container);
  ~UsersPage() override;

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void render(const AsyncValue<std::vector<UserViewModel>>& users);
  Gtk::Widget* makeRow(const UserViewModel& user);
  void openDetails(const UserViewModel& user);
  void askDelete(const UserViewModel& user);
  Task<void> deleteUser(UserViewModel user);

  ProviderContainer& container_;
  Gtk::Entry* search_ = nullptr;
  AsyncContent* results_ = nullptr;
  Gtk::Box* list_ = nullptr;
  Gtk::Box* summary_ = nullptr;
  Gtk::Label* count_ = nullptr;
  bool wide_ = false;
  Subscription query_;
  Subscription users_;
  AsyncScope scope_;
};

}  // namespace tarvex
