// SPDX-License-Identifier: MIT
#pragma once
// The pieces the cards, summaries and detail sheets of the configuration
// lists share (CardListPage holds them): their labels, an entity's icon on its
// colour, the status chip, the card with its menu, the summary lines and the
// rows of a details dialog.

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "presentation/theme/argb_colour.h"

namespace Gtk {
class Box;
class Entry;
class EventBox;
class Label;
class Widget;
}  // namespace Gtk

namespace tarvex {

/// The classes of the lists' look: "list-card", "list-card-title",
/// "list-card-muted", "list-card-note", "list-summary", "list-summary-title",
/// "list-detail-icon".
inline constexpr const char* kListTitleClass = "list-card-title";
inline constexpr const char* kListMutedClass = "list-card-muted";
inline constexpr const char* kListNoteClass = "list-card-note";

/// The search field above a list, named `name`: `placeholder` as its hint and
/// accessible name, a clear icon while it holds text, `onChanged` with each text.
Gtk::Entry* listSearchEntry(const std::string& name, const std::string& placeholder,
                            std::function<void(const std::string&)> onChanged);

/// A label aligned to the start, with an optional class and name.
Gtk::Label* cardListLabel(const std::string& text, const char* cssClass, const std::string& name = {});

/// The icon in a circle of `size` on its colour at 15 per cent (the theme's
/// primary colour without one).
Gtk::Widget* colourIconCircle(int iconCode, std::optional<Argb> colour, int size);

/// The head of a details dialog: the icon's circle and the title, on the
/// colour at 6 per cent.
Gtk::Widget* colourBand(int iconCode, std::optional<Argb> colour, const std::string& title);

/// The chip of an active (`activeLabel`) or paused (`pausedLabel`) record.
Gtk::Widget* activeStatusChip(bool active, std::string activeLabel, std::string pausedLabel,
                              const std::string& name = {}, bool withIcon = false);

/// A card named `name` that calls `onOpen` on a primary click; its content is
/// the one horizontal line returned through `line`.
Gtk::EventBox* clickableCard(const std::string& name, std::function<void()> onOpen, Gtk::Box*& line);

struct CardMenuItem {
  std::string name;
  int icon = 0;
  std::string label;
  std::function<void()> action;
};
/// A card's menu button named `name` (read as `accessibleName`); an item
/// closes the menu before its action.
Gtk::Widget* cardMenu(const std::string& name, const std::string& accessibleName, std::vector<CardMenuItem> items);

/// The menu of a record's card, "<prefix>-menu-<id>" read as `title`:
/// "Edit" ("<prefix>-edit-<id>"), "Deactivate" or "Activate" as `active`
/// says ("<prefix>-toggle-<id>") and "Delete" ("<prefix>-delete-<id>").
Gtk::Widget* editToggleDeleteMenu(const std::string& prefix, const std::string& id, const std::string& title,
                                  bool active, std::function<void()> onEdit, std::function<void()> onToggle,
                                  std::function<void()> onDelete);

/// The texts of a card: a column whose first line is `title`, ellipsized,
/// followed by `chips` (managed widgets); addCardLine puts lines below it.
Gtk::Box* cardTexts(const std::string& title, std::initializer_list<Gtk::Widget*> chips);
/// A line of a card's texts, ellipsized, with its class and name.
void addCardLine(Gtk::Box& texts, const std::string& text, const char* cssClass, const std::string& name = {});

/// A card's icon button named `name`, its tooltip its action: edit in the
/// primary colour, delete in the error colour.
enum class CardAction { edit, remove };
Gtk::Widget* cardActionButton(CardAction action, const std::string& name, std::function<void()> onPressed);

/// A line of a summary: the icon (none for 0), the label and the value at the
/// end, named `name`.
void addSummaryRow(Gtk::Box& summary, int icon, const std::string& label, const std::string& value,
                   const std::string& name);

/// The rows of a details dialog, a line between each two: the icon, the
/// label and the value at the end.
class DetailRows {
 public:
  explicit DetailRows(Gtk::Box& body) : body_(&body) {}
  void add(int icon, const std::string& label, Gtk::Widget& value);
  /// A value label named `name` that wraps.
  static Gtk::Label* value(const std::string& text, const std::string& name);

 private:
  Gtk::Box* body_;
  bool first_ = true;
};

/// A details dialog's footer: its one "Edit" button named `name`.
Gtk::Widget* detailsEditFooter(const std::string& name, std::function<void()> onEdit);

/// A record's details dialog, small, with its close button: the body named
/// `name` that `fill` fills; with `onEdit`, the footer's "Edit" named
/// "<name>-edit" closes the dialog and calls it.
void showDetailsDialog(Gtk::Widget& context, const std::string& name, const std::string& title,
                       const std::string& subtitle, const std::function<void(Gtk::Box& body)>& fill,
                       std::function<void()> onEdit);

}  // namespace tarvex
