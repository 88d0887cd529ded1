// SPDX-License-Identifier: MIT
#include "features/common/layout/card_list_parts.h"

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>
#include <gtkmm/separator.h>

#include "core/l10n/app_localizations.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/icons/tarvex_icon.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/layout/chips.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/own_colour_css.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Builds the widgets of the cards, summaries and details dialogs and ties their signals to the
// callbacks passed in. Builders return managed widgets without a parent, so the caller has to pack
// them. Larger pieces rest on smaller ones: cardListLabel makes the text of titles, card lines,
// summary rows and detail rows, editToggleDeleteMenu feeds cardMenu, and showDetailsDialog uses
// detailsEditFooter. Theme colours come from the classes in this sheet, while a record's own
// colour is written as CSS for that one widget.
const ComponentCss cardListCss("card-list", R"(
.list-card { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 12px; padding: 10px 12px; }
.list-card-title { color: @text_primary; font-weight: 600; }
.list-card-muted { color: @text_secondary; }
.list-card-note { color: @text_secondary; font-style: italic; }
.list-card-circle-primary { color: @primary; background-color: alpha(@primary, 0.15); }
.list-card-band-primary { background-color: alpha(@primary, 0.06); border-radius: 12px; padding: 12px; }
.list-summary { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 12px; padding: 16px; }
.list-summary-title { color: @text_primary; font-weight: 700; }
.list-card-edit { color: @primary; }
.list-card-delete { color: @error; }
.list-detail-icon { background-color: @surface_container_high; border-radius: 6px; padding: 4px; }
)");

}  // namespace

// Both handlers capture the entry as a plain pointer, which holds because they are connected to
// the entry's own signals and go away with it. onChanged is called without a check, so it has to
// hold a function.
Gtk::Entry* listSearchEntry(const std::string& name, const std::string& placeholder,
                            std::function<void(const std::string&)> onChanged) {
  auto* search = Gtk::make_managed<Gtk::Entry>();
  search->set_name(name);
  search->set_placeholder_text(placeholder);
  search->set_icon_from_icon_name("edit-find-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  search->set_icon_tooltip_text(std::string(currentL10n()->commonClearSearch()), Gtk::ENTRY_ICON_SECONDARY);
  setAccessibleName(*search, placeholder);
  search->set_margin_start(16);
  search->set_margin_end(16);
  search->set_margin_top(16);
  search->signal_changed().connect([search, onChanged = std::move(onChanged)] {
    const std::string text = search->get_text();
    search->set_icon_from_icon_name(text.empty() ? "" : "edit-clear-symbolic", Gtk::ENTRY_ICON_SECONDARY);
    onChanged(text);
  });
  search->signal_icon_release().connect([search](Gtk::EntryIconPosition position, const GdkEventButton*) {
    // Setting the text raises the changed signal, so the handler above updates the icon and tells
    // onChanged; calling it here as well would report the change twice.
    if (position == Gtk::ENTRY_ICON_SECONDARY) search->set_text("");
  });
  return search;
}

// The alignment matters once the label is given more width than its text needs. It is only a
// starting value: addSummaryRow and DetailRows::value set it to 1 afterwards. A null class or an
// empty name is skipped.
Gtk::Label* cardListLabel(const std::string& text, const char* cssClass, const std::string& name) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  if (cssClass != nullptr) label->get_style_context()->add_class(cssClass);
  if (!name.empty()) label->set_name(name);
  return label;
}

// The box becomes a circle because its radius is half its minimum side: size 40 gives a 20px
// radius, a 40 by 40 box and an icon of 20. The halving is in whole numbers, so 41 also gives 20.
Gtk::Widget* colourIconCircle(int iconCode, std::optional<Argb> colour, int size) {
  auto* circle = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  auto* icon = Gtk::make_managed<TarvexIcon>(iconCode, size / 2, colour);
  icon->set_halign(Gtk::ALIGN_CENTER);
  icon->set_valign(Gtk::ALIGN_CENTER);
  icon->set_vexpand(true);
  circle->pack_start(*icon, Gtk::PACK_EXPAND_WIDGET);
  const std::string shape = "border-radius: " + std::to_string(size / 2) + "px; min-width: " + std::to_string(size) +
                            "px; min-height: " + std::to_string(size) + "px;";
  // An own colour tints both the icon and, at 15 per cent, the background. Without one the class
  // supplies both from the theme, and only the shape is set per widget.
  if (colour) {
    setOwnColourCss(*circle, "* { background-color: " + cssColour(withOpacity(*colour, 0.15)) + "; " + shape + " }");
  } else {
    circle->get_style_context()->add_class("list-card-circle-primary");
    setOwnColourCss(*circle, "* { " + shape + " }");
  }
  circle->set_valign(Gtk::ALIGN_CENTER);
  // The icon expands so that it sits in the middle, and GTK passes a child's expand flag up to its
  // parents. Setting the flag explicitly here stops that, so the circle does not make its row grow
  // in height.
  circle->set_vexpand(false);
  return circle;
}

// The one colour is used at two strengths, 6 per cent for the band and 15 per cent for the circle
// on it, so the circle stands out. Without a colour, both fall back to their theme classes.
Gtk::Widget* colourBand(int iconCode, std::optional<Argb> colour, const std::string& title) {
  auto* band = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  if (colour) {
    // This branch does not add the band class, so the radius and padding are repeated here; keep
    // them equal to those of list-card-band-primary, or bands with and without a colour will
    // differ in shape.
    setOwnColourCss(*band, "* { background-color: " + cssColour(withOpacity(*colour, 0.06)) +
                               "; border-radius: 12px; padding: 12px; }");
  } else {
    band->get_style_context()->add_class("list-card-band-primary");
  }
  band->pack_start(*colourIconCircle(iconCode, colour, 40), Gtk::PACK_SHRINK);
  band->pack_start(*cardListLabel(title, kListTitleClass), Gtk::PACK_SHRINK);
  return band;
}

// The state picks the label, the pair of colour tokens and the icon together. Just the chosen
// label is moved into the options, which also meets TarvexChip's demand for a label; without
// withIcon the icon stays unset.
Gtk::Widget* activeStatusChip(bool active, std::string activeLabel, std::string pausedLabel, const std::string& name,
                              bool withIcon) {
  TarvexChip::Options options{.label = active ? std::move(activeLabel) : std::move(pausedLabel),
                              .foreground = active ? "on_primary_container" : "on_surface_variant",
                              .background = active ? "primary_container" : "surface_container_high"};
  if (withIcon) options.icon = active ? IconCodes::checkCircle : IconCodes::pause;
  auto* chip = Gtk::make_managed<TarvexChip>(std::move(options));
  if (!name.empty()) chip->set_name(name);
  return chip;
}

// An event box is used because a plain GTK box has no window of its own to receive button events.
// The caller fills the line it gets back, but the card owns it.
Gtk::EventBox* clickableCard(const std::string& name, std::function<void()> onOpen, Gtk::Box*& line) {
  auto* card = Gtk::make_managed<Gtk::EventBox>();
  card->set_name(name);
  card->get_style_context()->add_class("list-card");
  card->signal_button_release_event().connect([onOpen = std::move(onOpen)](GdkEventButton* event) {
    // Returning false lets other buttons travel on to the parent widgets; true, after a primary
    // click, ends the event here.
    if (event->button != 1) return false;
    onOpen();
    return true;
  });
  line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  card->add(*line);
  return card;
}

Gtk::Widget* cardMenu(const std::string& name, const std::string& accessibleName, std::vector<CardMenuItem> items) {
  auto* menu = Gtk::make_managed<Gtk::MenuButton>();
  menu->set_name(name);
  menu->set_relief(Gtk::RELIEF_NONE);
  menu->set_valign(Gtk::ALIGN_CENTER);
  setAccessibleName(*menu, accessibleName);
  auto* popover = Gtk::make_managed<Gtk::Popover>(*menu);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // The items are taken by reference because each action is moved out of the vector into its
  // button's handler; the vector is this function's own copy.
  for (CardMenuItem& item : items) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_name(item.name);
    button->set_relief(Gtk::RELIEF_NONE);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->pack_start(*Gtk::make_managed<IconGlyph>(item.icon, 18), Gtk::PACK_SHRINK);
    row->pack_start(*Gtk::make_managed<Gtk::Label>(item.label), Gtk::PACK_SHRINK);
    button->add(*row);
    button->signal_clicked().connect([popover, action = std::move(item.action)] {
      // The popover is used before the action and not after it, since an action may rebuild the
      // list and destroy this card together with its menu.
      popover->popdown();
      action();
    });
    column->pack_start(*button, Gtk::PACK_SHRINK);
  }
  // Opening the popover shows the popover itself but not its contents, so the column has to be
  // made visible beforehand.
  column->show_all();
  popover->add(*column);
  menu->set_popover(*popover);
  return menu;
}

// The toggle item names what a click will do, not the present state: an active record gets the
// pause icon and the deactivate text. With prefix "area" and id "7" the names are "area-menu-7",
// "area-edit-7", "area-toggle-7" and "area-delete-7", so ids must be unique within a prefix if
// widgets are to be found by name.
Gtk::Widget* editToggleDeleteMenu(const std::string& prefix, const std::string& id, const std::string& title,
                                  bool active, std::function<void()> onEdit, std::function<void()> onToggle,
                                  std::function<void()> onDelete) {
  const auto l10n = currentL10n();
  return cardMenu(prefix + "-menu-" + id, title,
                  {{prefix + "-edit-" + id, IconCodes::edit, std::string(l10n->commonEdit()), std::move(onEdit)},
                   {prefix + "-toggle-" + id, active ? IconCodes::pause : IconCodes::playArrow,
                    std::string(active ? l10n->sDesactivar() : l10n->sActivar()), std::move(onToggle)},
                   {prefix + "-delete-" + id, IconCodes::deleteOutline, std::string(l10n->commonDelete()),
                    std::move(onDelete)}});
}

Gtk::Box* cardTexts(const std::string& title, std::initializer_list<Gtk::Widget*> chips) {
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* titleLine = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* label = cardListLabel(title, kListTitleClass);
  // An ellipsizing label can shrink well below its full text width, so a long title gives way when
  // the card is narrow instead of forcing the page wider.
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  titleLine->pack_start(*label, Gtk::PACK_SHRINK);
  for (Gtk::Widget* chip : chips) titleLine->pack_start(*chip, Gtk::PACK_SHRINK);
  texts->pack_start(*titleLine, Gtk::PACK_SHRINK);
  return texts;
}

// Lines are appended, so they appear in the order of the calls, below the title line made by
// cardTexts.
void addCardLine(Gtk::Box& texts, const std::string& text, const char* cssClass, const std::string& name) {
  auto* label = cardListLabel(text, cssClass, name);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  texts.pack_start(*label, Gtk::PACK_SHRINK);
}

Gtk::Widget* cardActionButton(CardAction action, const std::string& name, std::function<void()> onPressed) {
  const auto l10n = currentL10n();
  const bool edit = action == CardAction::edit;
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->add(*Gtk::make_managed<IconGlyph>(edit ? IconCodes::edit : IconCodes::deleteOutline, 20));
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_name(name);
  // The button holds only a glyph, so this text is what names the action, both in the tooltip and
  // for assistive technology.
  const std::string text(edit ? l10n->commonEdit() : l10n->commonDelete());
  button->set_tooltip_text(text);
  setAccessibleName(*button, text);
  button->get_style_context()->add_class(edit ? "list-card-edit" : "list-card-delete");
  button->set_valign(Gtk::ALIGN_CENTER);
  button->signal_clicked().connect(std::move(onPressed));
  return button;
}

void addSummaryRow(Gtk::Box& summary, int icon, const std::string& label, const std::string& value,
                   const std::string& name) {
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  // With no icon no space is kept for one, so the label starts at the very edge of the row.
  if (icon != 0) {
    auto* glyph = Gtk::make_managed<IconGlyph>(icon, 18);
    glyph->get_style_context()->add_class(kListMutedClass);
    line->pack_start(*glyph, Gtk::PACK_SHRINK);
  }
  auto* title = cardListLabel(label, kListMutedClass);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  // The label takes the spare width and is the part that gets cut, which pushes the value to the
  // end and keeps its text whole.
  line->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  auto* text = cardListLabel(value, kListTitleClass, name);
  text->set_xalign(1);
  line->pack_start(*text, Gtk::PACK_SHRINK);
  summary.pack_start(*line, Gtk::PACK_SHRINK);
}

void DetailRows::add(int icon, const std::string& label, Gtk::Widget& value) {
  // The separator goes in before each row but the first, so three rows get two lines and none
  // trails at the end. first_ belongs to this object, not to the body: use one DetailRows for all
  // the rows of a body, or a line will be missing where the second one starts.
  if (!first_) body_->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  first_ = false;
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* glyph = Gtk::make_managed<IconGlyph>(icon, 16);
  glyph->get_style_context()->add_class("list-detail-icon");
  line->pack_start(*glyph, Gtk::PACK_SHRINK);
  line->pack_start(*cardListLabel(label, kListMutedClass), Gtk::PACK_SHRINK);
  // The value's cell takes all the spare width, and this alignment keeps the widget at its own
  // size at the right end of it.
  value.set_halign(Gtk::ALIGN_END);
  line->pack_start(value, Gtk::PACK_EXPAND_WIDGET);
  body_->pack_start(*line, Gtk::PACK_SHRINK);
}

Gtk::Label* DetailRows::value(const std::string& text, const std::string& name) {
  auto* label = cardListLabel(text, kListTitleClass, name);
  label->set_xalign(1);
  // A long value wraps and makes its row taller, unlike the ellipsized texts of cards, so the
  // details show it in full.
  label->set_line_wrap(true);
  return label;
}

// Closing the dialog is left to onEdit; showDetailsDialog passes a callback that does so.
Gtk::Widget* detailsEditFooter(const std::string& name, std::function<void()> onEdit) {
  return makeDialogFooter({TarvexDialogAction{.label = std::string(currentL10n()->commonEdit()),
                                              .onPressed = std::move(onEdit),
                                              .kind = TarvexDialogActionKind::primary,
                                              .icon = IconCodes::edit,
                                              .name = name}});
}

void showDetailsDialog(Gtk::Widget& context, const std::string& name, const std::string& title,
                       const std::string& subtitle, const std::function<void(Gtk::Box& body)>& fill,
                       std::function<void()> onEdit) {
  // The dialog's result is not used. The builder captures the arguments by reference, so it relies
  // on being run before this function returns.
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
    body->set_name(name);
    fill(*body);
    Gtk::Widget* footer = nullptr;
    // An empty onEdit leaves the footer null, which makes the dialog read-only. The button's
    // callback runs later, when the arguments may be gone, so it copies the handle and onEdit; it
    // closes this dialog first so that whatever onEdit opens does not appear on top of it.
    if (onEdit)
      footer = detailsEditFooter(name + "-edit", [handle, onEdit] {
        handle.close();
        onEdit();
      });
    return makeResponsiveDialog(title, subtitle, *body, footer, DialogSize::small, true);
  });
}

}  // namespace tarvex
