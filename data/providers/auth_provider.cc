// SPDX-License-Identifier: MIT
#include "data/providers/auth_provider.h"

#include <memory>

namespace tarvex {

// Defines the sign-in state, which starts with nobody signed in; its factory reads no other
// provider.
const NotifierProvider<AuthNotifier> authProvider([](Ref&) { return std::make_shared<AuthNotifier>(); },
                                                  {.name = "authProvider"});

}  // namespace tarvex
