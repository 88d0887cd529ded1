// SPDX-License-Identifier: MIT
#pragma once
// What a list or a page shows instead of content: nothing yet, a failure, a
// short note.

#include <gtkmm/box.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace Gtk {
class Spinner;
}

namespace tarvex {

/// A spinner already turning, named `name` (left unnamed when empty), asking
/// for `width` by `height` (-1: its own size); a managed widget.
Gtk::Spinner* runningSpinner(const std::string& name = {}, int width = -1, int height = -1);

/// @brief Nothing to show yet: the icon in a brand-gradient circle, a title,
/// an optional message, and an add button only when both its label and its
/// callback are given.
class EmptyState : public Gtk::Box {
 public:
  struct Options {
    int icon = 0;  // a code point of the icon font
    std::string title{};
    std::optional<std::string> message{};
    std::optional<std::string> actionLabel{};
    std::function<void()> onAction{};
  };
  explicit EmptyState(Options options);
};

/// @brief A failure: an error icon, the title in the error colour, the
/// error's friendly text, and a retry button when a callback is given.
class ErrorState : public Gtk::Box {
 public:
  ErrorState(std::exception_ptr error, std::string title, std::function<void()> onRetry = {});
};

/// @brief A short note in the disabled colour, with an optional text button.
class EmptyInfo : public Gtk::Box {
 public:
  struct Options {
    int icon = 0;
    std::string text{};
    std::optional<std::string> actionLabel{};
    std::function<void()> onAction{};
  };
  explicit EmptyInfo(Options options);
};

}  // namespace tarvex
