// SPDX-License-Identifier: MIT
#include "features/help/manual_topic_card.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "features/common/icons/icon_glyph.h"
#include "features/common/layout/chips.h"
#include "features/common/layout/wrap_row.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/text_style.h"
#include "core/l10n/app_localizations.h"
#include "presentation/icons/app_icons.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Builds two parts of the manual: the card of one topic and the list from which a section is
// chosen. Both are filled in their constructors from data that is only read, with the texts copied
// into labels. The card's optional blocks appear only when the topic has something for them, and
// manualText underlies its title, headings, description and lines. In the list, the selected mark
// is set while the rows are built; a click just reports the section's id to the callback and
// leaves the mark where it is.
const ComponentCss manualTopicCss("manual-topic", R"(
box.manual-topic { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 12px; padding: 16px; }
.manual-topic-icon { color: @primary; }
.manual-topic-heading { font-weight: 600; color: @on_surface; }
.manual-topic-text { color: @on_surface_variant; }
.manual-bullet { color: @primary; }
box.manual-limitations { background-color: alpha(@error, 0.08); border: 1px solid alpha(@error, 0.4); border-radius: 8px; padding: 12px; }
.manual-limitations-heading, .manual-limitation-bullet { color: @error; }
box.manual-navigation { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 12px; padding: 8px; }
button.manual-nav-row { background-image: none; background-color: transparent; border: none; box-shadow: none;
  border-radius: 8px; padding: 8px 12px; color: @on_surface; }
button.manual-nav-row label { color: @on_surface; }
button.manual-nav-row.selected { background-color: alpha(@primary_container, 0.3); }
button.manual-nav-row.selected label { color: @primary; font-weight: 600; }
)");

// Common base of the card's texts: left-aligned and wrapping, inside a word if need be, so that a
// long word cannot widen the card. The class brings colour and weight; a text style is left to the
// caller, as manualHeading and the topic's title do.
Gtk::Label* manualText(const std::string& text, const char* cssClass) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->get_style_context()->add_class(cssClass);
  return label;
}

Gtk::Label* manualHeading(std::string_view text) {
  auto* label = manualText(std::string(text), "manual-topic-heading");
  applyTextStyle(*label, TextStyle::labelLarge);
  return label;
}

// A line with a leading mark (a number or a dot) and its text.
Gtk::Box* manualLine(const std::string& name, const std::string& mark, const char* markClass, const std::string& text) {
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  line->set_name(name);
  auto* lead = Gtk::make_managed<Gtk::Label>(mark);
  // Keeps the mark beside the first line when the text wraps; by default it would be centred
  // against the whole paragraph.
  lead->set_valign(Gtk::ALIGN_START);
  lead->get_style_context()->add_class(markClass);
  auto* body = manualText(text, "manual-topic-text");
  line->pack_start(*lead, Gtk::PACK_SHRINK);
  // The text gets all the width beside the mark, so its wrapped lines start under its own first
  // word and not under the mark.
  line->pack_start(*body, Gtk::PACK_EXPAND_WIDGET);
  return line;
}

}  // namespace

// The blocks come in a fixed order: title, description, steps, tips, chips, limitations. The box's
// spacing of 8 applies between packed children only, so a block that is left out leaves no gap.
ManualTopicCard::ManualTopicCard(const ManualTopic& topic) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8) {
  set_name("manual-topic");
  get_style_context()->add_class("manual-topic");
  const auto l10n = currentL10n();

  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* icon = Gtk::make_managed<IconGlyph>(topic.icon, 22);
  icon->get_style_context()->add_class("manual-topic-icon");
  auto* title = manualText(topic.title, "manual-topic-heading");
  title->set_name("manual-topic-title");
  applyTextStyle(*title, TextStyle::titleMedium);
  header->pack_start(*icon, Gtk::PACK_SHRINK);
  header->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  pack_start(*header, Gtk::PACK_SHRINK);

  auto* description = manualText(topic.description, "manual-topic-text");
  applyTextStyle(*description, TextStyle::bodyMedium);
  pack_start(*description, Gtk::PACK_SHRINK);

  // Heading and lines share one test, so an empty list does not leave a heading with nothing under
  // it. The tips and limitations below follow the same rule.
  if (!topic.steps.empty()) {
    pack_start(*manualHeading(l10n->sPasos()), Gtk::PACK_SHRINK);
    for (std::size_t i = 0; i < topic.steps.size(); ++i) {
      // The index starts at 0 and the numbering at 1: the first step is named "manual-step-1" and
      // marked "1.".
      const std::string number = std::to_string(i + 1);
      pack_start(*manualLine("manual-step-" + number, number + ".", "manual-topic-text", topic.steps[i]),
                 Gtk::PACK_SHRINK);
    }
  }
  if (!topic.tips.empty()) {
    pack_start(*manualHeading(l10n->sConsejos()), Gtk::PACK_SHRINK);
    // Tips carry their number in the widget name only; each line shows the same dot.
    for (std::size_t i = 0; i < topic.tips.size(); ++i)
      pack_start(*manualLine("manual-tip-" + std::to_string(i + 1), "\u25CF", "manual-bullet", topic.tips[i]),
                 Gtk::PACK_SHRINK);
  }
  // Either part is enough for the row: a module without roles gives one chip, and two roles
  // without a module give two. The module is tested again inside because roles alone can lead
  // here.
  if (topic.module || !topic.roles.empty()) {
    auto* chips = Gtk::make_managed<WrapRow>(8);
    chips->set_name("manual-chips");
    if (topic.module) {
      auto* chip = Gtk::make_managed<TarvexChip>(TarvexChip::Options{.label = label(*topic.module),
                                                                     .foreground = "on_secondary_container",
                                                                     .background = "secondary_container",
                                                                     .icon = AppIcons::byName("rompecabezas")});
      chip->set_name("manual-chip-module");
      chips->add(*chip);
    }
    for (UserRole role : topic.roles) {
      auto* chip = Gtk::make_managed<TarvexChip>(TarvexChip::Options{.label = label(role),
                                                                     .foreground = "on_primary_container",
                                                                     .background = "primary_container",
                                                                     .icon = AppIcons::byName("credencial")});
      // Named after the enum value and not the label, so the widget name does not depend on the
      // text shown.
      chip->set_name("manual-chip-role-" + std::string(enumName(role)));
      chips->add(*chip);
    }
    pack_start(*chips, Gtk::PACK_SHRINK);
  }
  // The limitations have a bordered box of their own with a tighter spacing of 6, so their lines
  // are packed into `block`, and only the block goes into the card.
  if (!topic.limitations.empty()) {
    auto* block = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    block->set_name("manual-limitations");
    block->get_style_context()->add_class("manual-limitations");
    auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    auto* warning = Gtk::make_managed<IconGlyph>(IconCodes::warning, 18);
    warning->get_style_context()->add_class("manual-limitations-heading");
    auto* headingText = manualHeading(l10n->sLimitaciones());
    // The label now has two classes that both set a colour. The rules are equally specific, so the
    // later one in the CSS wins and the heading takes the error colour, while the weight of 600
    // stays from "manual-topic-heading". Swapping the two rules would lose the red.
    headingText->get_style_context()->add_class("manual-limitations-heading");
    heading->pack_start(*warning, Gtk::PACK_SHRINK);
    heading->pack_start(*headingText, Gtk::PACK_EXPAND_WIDGET);
    block->pack_start(*heading, Gtk::PACK_SHRINK);
    for (std::size_t i = 0; i < topic.limitations.size(); ++i)
      block->pack_start(*manualLine("manual-limitation-" + std::to_string(i + 1), "\u25CF",
                                    "manual-limitation-bullet", topic.limitations[i]),
                        Gtk::PACK_SHRINK);
    pack_start(*block, Gtk::PACK_SHRINK);
  }
  show_all();
}

// `selected` is compared by id, so if no section has that id, no row is marked. `onSelected` must
// hold a function, as a click calls it without a test.
ManualSectionNavigation::ManualSectionNavigation(const ManualSections& sections, ManualSectionId selected,
                                                 std::function<void(ManualSectionId)> onSelected)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  set_name("manual-navigation");
  get_style_context()->add_class("manual-navigation");
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  // The rows share one callback object: with five sections, five click handlers point to the same
  // function, and it lives as long as the last of them.
  auto shared = std::make_shared<std::function<void(ManualSectionId)>>(std::move(onSelected));
  for (const ManualSection& section : sections) {
    auto* row = Gtk::make_managed<Gtk::Button>();
    row->set_name("manual-section-" + std::string(manualSectionIdName(section.id)));
    row->get_style_context()->add_class("manual-nav-row");
    // The CSS for "selected" also names the label inside, because the plain row rule sets the
    // label's colour directly and would otherwise override one inherited from the button.
    if (section.id == selected) row->get_style_context()->add_class("selected");
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
    auto* icon = Gtk::make_managed<IconGlyph>(section.icon, 20);
    auto* title = Gtk::make_managed<Gtk::Label>(section.title);
    title->set_xalign(0);
    // The list does not scroll sideways, so a long title is shortened instead of widening it.
    title->set_ellipsize(Pango::ELLIPSIZE_END);
    line->pack_start(*icon, Gtk::PACK_SHRINK);
    line->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
    row->add(*line);
    // Copied because `section` refers into the caller's list, which need not exist any more when
    // the row is clicked.
    const ManualSectionId id = section.id;
    row->signal_clicked().connect([shared, id] { (*shared)(id); });
    rows->pack_start(*row, Gtk::PACK_SHRINK);
  }
  scroller->add(*rows);
  pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

}  // namespace tarvex
