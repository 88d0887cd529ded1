// SPDX-License-Identifier: MIT
#pragma once
// The shared buttons built on the kit button.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtkmm/button.h>

#include "features/common/layout/kit_button.h"
#include "presentation/layout/settled_width.h"

namespace Gtk {
class Label;
class Overlay;
}

namespace tarvex {

struct TarvexButtonOptions {
  KitButtonSize size = KitButtonSize::medium;
  KitButtonWidth width = KitButtonWidth::hug;
  bool loading = false;
  bool disabled = false;
  std::optional<int> icon{};
  std::string label{};
};

/// The main action of a screen: primary-container fill, on-primary-container
/// text and icon.
class TarvexPrimaryButton : public KitButton {
 public:
  explicit TarvexPrimaryButton(TarvexButtonOptions options, std::function<void()> onPressed = {});
};

/// A destructive action: error fill, on-error text and icon; always of the
/// medium height (40) whatever size is asked for.
class TarvexDeleteButton : public KitButton {
 public:
  explicit TarvexDeleteButton(TarvexButtonOptions options, std::function<void()> onPressed = {});
};

/// @brief A floating action button that shows its label only where the width
/// offered to it (its parent's) is 600 or more; narrower it is a round,
/// icon-only button with the label as tooltip.
class ResponsiveFloatingButton : public Gtk::Button {
 public:
  ResponsiveFloatingButton(int icon, std::string label, std::function<void()> onPressed);
  bool isExtended() const { return extended_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_clicked() override;

 private:
  void setExtended(bool extended);

  std::function<void()> onPressed_;
  Gtk::Label* label_ = nullptr;
  SettledWidth offered_;
  bool extended_ = false;
};

struct FlatIconLook {
  int size = 18;
  /// The button's own CSS classes; null ones are passed over.
  std::vector<const char*> classes{};
  /// Centred upright in its line, else filling its height.
  bool centred = true;
  bool focusOnClick = true;
};

/// A flat button named `name` showing `icon`, its tooltip and accessible name
/// `tooltip`.
Gtk::Button* flatIconButton(int icon, const std::string& name, const std::string& tooltip, FlatIconLook look = {});

/// A ResponsiveFloatingButton named `name` laid on `overlay` in its bottom
/// end corner, 16 from both edges.
ResponsiveFloatingButton* addCornerButton(Gtk::Overlay& overlay, int icon, std::string label, const std::string& name,
                                          std::function<void()> onPressed);

}  // namespace tarvex
