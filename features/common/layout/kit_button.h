// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/button.h>

#include <functional>
#include <optional>
#include <string>

namespace Gtk {
class Box;
class Label;
class Spinner;
}  // namespace Gtk

namespace tarvex {

class IconGlyph;

enum class KitButtonVariant { primary, secondary, outline, ghost };
/// The size fixes the height: small 32, medium 40, large 48.
enum class KitButtonSize { small, medium, large };
/// hug: as wide as the content; expand: fills the width offered.
enum class KitButtonWidth { hug, expand };

int kitButtonHeight(KitButtonSize size);

struct KitButtonOptions {
  KitButtonVariant variant = KitButtonVariant::primary;
  KitButtonSize size = KitButtonSize::medium;
  KitButtonWidth width = KitButtonWidth::hug;
  bool loading = false;
  bool disabled = false;
  std::optional<int> icon{};  // a code point of the icon font, shown before the label
  std::string label{};        // empty: a square icon button of the size's height
};

/// @brief The button every component is made of. Loading shows a 16-pixel
/// spinner in place of the content; loading and disabled both block presses.
class KitButton : public Gtk::Button {
 public:
  explicit KitButton(KitButtonOptions options, std::function<void()> onPressed = {});

  void setLoading(bool loading);
  void setDisabled(bool disabled);
  void setOnPressed(std::function<void()> onPressed) { onPressed_ = std::move(onPressed); }
  const KitButtonOptions& options() const { return options_; }

 protected:
  void on_clicked() override;

 private:
  void showState();

  KitButtonOptions options_;
  std::function<void()> onPressed_;
  Gtk::Box* content_ = nullptr;
  Gtk::Spinner* spinner_ = nullptr;
};

}  // namespace tarvex
