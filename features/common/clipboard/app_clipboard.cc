// SPDX-License-Identifier: MIT
#include "features/common/clipboard/app_clipboard.h"

#include <gtkmm/clipboard.h>

namespace tarvex {
namespace {

// Holds one process-wide clipboard slot, which the two free functions read and replace. The
// desktop clipboard is made on the first read that finds the slot empty. Its text is written
// before the task is handed back.
class DesktopClipboard final : public TextClipboard {
 public:
  Task<void> setText(std::string text) override {
    auto clipboard = Gtk::Clipboard::get();
    clipboard->set_text(text);
    clipboard->store();  // stays after the program ends, where a manager keeps it
    return readyTask();
  }
};

std::shared_ptr<TextClipboard>& installed() {
  static std::shared_ptr<TextClipboard> clipboard;
  return clipboard;
}

}  // namespace

std::shared_ptr<TextClipboard> appClipboard() {
  if (!installed()) installed() = std::make_shared<DesktopClipboard>();
  return installed();
}

void setAppClipboard(std::shared_ptr<TextClipboard> clipboard) { installed() = std::move(clipboard); }

}  // namespace tarvex
