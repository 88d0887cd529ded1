// SPDX-License-Identifier: MIT
#pragma once
// The small parts the sync screens' cards are made of: a card, its title
// line (icon and title in the primary colour) and its rows (a muted label in
// a fixed column, the value on one line cut with an ellipsis).
#include <string>

namespace Gtk {
class Box;
class Label;
}  // namespace Gtk

namespace tarvex {

class IconGlyph;

Gtk::Label* newSyncLabel(const std::string& name, const std::string& cssClass, bool wrap = true);
/// A vertical box drawn as a card.
Gtk::Box* newSyncCard(const std::string& name);

struct SyncSectionTitle {
  Gtk::Box* box = nullptr;
  IconGlyph* icon = nullptr;
  Gtk::Label* title = nullptr;
  /// Where the title line's buttons and chip go, at its right end.
  Gtk::Box* trailing = nullptr;
};
SyncSectionTitle newSyncSectionTitle(const std::string& name, int icon, const std::string& title);

struct SyncInfoRow {
  Gtk::Box* box = nullptr;
  Gtk::Label* label = nullptr;
  Gtk::Label* value = nullptr;
};
/// `name` names the row; its value label is `name` + "-value".
SyncInfoRow newSyncInfoRow(const std::string& name, const std::string& label, const std::string& value);

}  // namespace tarvex
