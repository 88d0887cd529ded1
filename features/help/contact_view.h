// SPDX-License-Identifier: MIT
#pragma once
// The support tab of the settings: a header card, one card per support
// channel the deployment names (e-mail, Telegram, WhatsApp; a channel
// without a value is absent), each opening its link, and the running
// version under them.
//
// Widget names: "contact-view", "contact-header", "contact-email",
// "contact-telegram", "contact-whatsapp", "contact-no-channels", "contact-version".
#include <memory>
#include <optional>

#include "core/async/spawn.h"
#include "features/common/layout/self_rendering_box.h"

namespace tarvex {

class ContactView : public SelfRenderingBox {
 public:
  ContactView();
  ~ContactView() override;

 private:
  void render() override;
  AsyncScope scope_;
};

/// The support page on its own, with a bar and the way back, for a user
/// whose modules leave out the settings section ("support-page").
std::unique_ptr<Gtk::Widget> makeSupportPage();

/// "@handle" of a Telegram link ("https://t.me/handle"), else the link itself.
std::string telegramHandle(const std::string& link);

}  // namespace tarvex
