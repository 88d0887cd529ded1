// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <functional>
#include <optional>
#include <string>

namespace Gtk {
class Label;
class CssProvider;
}  // namespace Gtk

namespace tarvex {

/// @brief A small pill of a status or a tag: foreground and background named
/// by theme colour tokens ("text_success", "surface_container"), an icon (or
/// any icon content) and a label (or any label content).
class TarvexChip : public Gtk::Box {
 public:
  struct Options {
    std::optional<std::string> label{};
    Gtk::Widget* labelContent = nullptr;  // replaces the label; the chip takes it
    std::string foreground = "on_surface_variant";
    std::string background = "surface_container_high";
    /// The background token's opacity in per cent (a badge tinted with its
    /// own colour at 15).
    int backgroundPercent = 100;
    std::optional<int> icon{};             // a code point of the icon font, 14 px
    Gtk::Widget* iconContent = nullptr;  // replaces the icon; the chip takes it
  };
  /// Throws std::invalid_argument without a label and without label content.
  explicit TarvexChip(Options options);

 private:
  Glib::RefPtr<Gtk::CssProvider> colours_;
};

/// @brief A selectable chip: primary-container fill and weight 600 when
/// selected, surface-container-highest otherwise; no check mark. The owner
/// keeps the selection: a press only reports.
class TarvexFilterChip : public Gtk::Button {
 public:
  TarvexFilterChip(std::string label, bool selected, std::function<void()> onSelected,
                   Gtk::Widget* leadingIcon = nullptr);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }

 protected:
  void on_clicked() override;

 private:
  bool selected_ = false;
  std::function<void()> onSelected_;
};

}  // namespace tarvex
