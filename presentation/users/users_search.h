// SPDX-License-Identifier: MIT
#pragma once
// The state behind the users screen: the text looked for and the accounts
// that match it, kept up to date with the users repository of the mode.
#include <string>
#include <vector>

#include "core/providers/notifier.h"
#include "core/providers/provider.h"
#include "data/models/user_view_model.h"
#include "presentation/filters/search_text.h"

namespace tarvex {

/// The search field's text.
using UsersSearchQuery = SearchText;

/// Discarded with the last screen that listens: a new screen starts empty.
extern const NotifierProvider<UsersSearchQuery> usersSearchQueryProvider;

/// The users whose name holds the query, case and accents ignored on both
/// sides, in the given order; every user for an empty query.
std::vector<UserViewModel> usersMatching(const std::vector<UserViewModel>& users, const std::string& query);

/// Every user with its modules and area ids (the repository's order, newest
/// first on this device's database), filtered by the query; a new list after
/// every change of the users or their modules. Rebuilt when the query or the
/// mode's repository changes.
extern const StreamProvider<std::vector<UserViewModel>> usersSearchProvider;

}  // namespace tarvex
