// SPDX-License-Identifier: MIT
#include "features/common/forms/entry_text_source.h"

#include <gtkmm/entry.h>

namespace tarvex {
namespace {

// Reads an entry's text live while the entry exists and from a copy afterwards. The changed signal
// refreshes the copy, and the destroy notification clears entry_, which currentText and the
// destructor test before touching the widget.
class EntryTextSource final : public TextSource {
 public:
  explicit EntryTextSource(Gtk::Entry& entry) : entry_(&entry) {
    entry.add_destroy_notify_callback(this, &EntryTextSource::onEntryGone);
    connection_ = entry.signal_changed().connect([this] { last_ = entry_->get_text(); });
    // Covers an entry that is destroyed before its first edit.
    last_ = entry.get_text();
  }
  ~EntryTextSource() override {
    // Both hooks point at this object, so they must go when it dies before the entry.
    if (entry_ != nullptr) {
      connection_.disconnect();
      entry_->remove_destroy_notify_callback(this);
    }
  }

  std::string currentText() const override { return entry_ != nullptr ? std::string(entry_->get_text()) : last_; }

 private:
  static void* onEntryGone(void* data) {
    static_cast<EntryTextSource*>(data)->entry_ = nullptr;
    return nullptr;
  }

  Gtk::Entry* entry_;
  std::string last_;
  sigc::connection connection_;
};

}  // namespace

std::shared_ptr<const TextSource> entryTextSource(Gtk::Entry& entry) { return std::make_shared<EntryTextSource>(entry); }

}  // namespace tarvex
