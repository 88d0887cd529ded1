// SPDX-License-Identifier: MIT
#include "features/sync/sync_card_parts.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "features/common/icons/icon_glyph.h"
#include "features/common/theme/component_css.h"

namespace tarvex {
namespace {

// Builds the shared pieces of the sync cards and registers the style classes they carry. The
// section title and the info row both go through newSyncLabel for their texts, and derive the
// names of their inner widgets from the name they are given. The widgets are managed, so the
// container they are packed into owns them, and the returned pointers hold only as long as that
// container keeps them.
const ComponentCss syncCardCss("sync-card", R"(
.sync-card { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 16px; padding: 20px; }
.sync-section-title { color: @primary; font-weight: 700; font-size: 16px; }
.sync-section-icon { color: @primary; }
.sync-row-label { color: @text_secondary; }
.sync-row-value { color: @text_primary; }
.sync-muted { color: @text_secondary; }
)");

constexpr int kRowLabelWidth = 120;

}  // namespace

// An xalign of 0 puts the text at the left even when the label is given more width than it needs.
// An empty cssClass adds no class.
Gtk::Label* newSyncLabel(const std::string& name, const std::string& cssClass, bool wrap) {
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->set_name(name);
  if (!cssClass.empty()) label->get_style_context()->add_class(cssClass);
  label->set_line_wrap(wrap);
  label->set_xalign(0);
  return label;
}

Gtk::Box* newSyncCard(const std::string& name) {
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  card->set_name(name);
  card->get_style_context()->add_class("sync-card");
  return card;
}

SyncSectionTitle newSyncSectionTitle(const std::string& name, int icon, const std::string& title) {
  SyncSectionTitle parts;
  parts.box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  parts.box->set_name(name);
  parts.icon = Gtk::make_managed<IconGlyph>(icon, 22);
  parts.icon->set_name(name + "-icon");
  parts.icon->get_style_context()->add_class("sync-section-icon");
  parts.title = newSyncLabel(name + "-text", "sync-section-title", false);
  parts.title->set_text(title);
  parts.trailing = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  parts.trailing->set_valign(Gtk::ALIGN_CENTER);
  parts.box->pack_start(*parts.icon, Gtk::PACK_SHRINK);
  // The title expands, which pushes the trailing box to the right end.
  parts.box->pack_start(*parts.title, Gtk::PACK_EXPAND_WIDGET);
  parts.box->pack_end(*parts.trailing, Gtk::PACK_SHRINK);
  return parts;
}

SyncInfoRow newSyncInfoRow(const std::string& name, const std::string& label, const std::string& value) {
  SyncInfoRow row;
  row.box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row.box->set_name(name);
  row.label = newSyncLabel(name + "-label", "sync-row-label", false);
  row.label->set_text(label);
  // The same minimum width in each row lines the values up in one column; -1 leaves the height to
  // the label.
  row.label->set_size_request(kRowLabelWidth, -1);
  row.value = newSyncLabel(name + "-value", "sync-row-value", false);
  row.value->set_text(value);
  row.value->set_ellipsize(Pango::ELLIPSIZE_END);
  row.value->set_hexpand(true);
  row.box->pack_start(*row.label, Gtk::PACK_SHRINK);
  row.box->pack_start(*row.value, Gtk::PACK_EXPAND_WIDGET);
  return row;
}

}  // namespace tarvex
