// SPDX-License-Identifier: MIT
#pragma once
// The faces of a piece of screen that waits for its data: loading, failed,
// empty, and the content itself.

#include <gtkmm/stack.h>

#include <exception>
#include <functional>
#include <string>

namespace Gtk {
class Box;
}

namespace Gtk {
class Spinner;
}  // namespace Gtk

namespace tarvex {

/// @brief One of four faces at a time, each a page of a stack: "loading" (a
/// centred spinner named "<name>-loading"), "error" and "empty" (holders
/// named "<name>-error" and "<name>-empty", filled anew each time they are
/// shown) and "content" (the screen's own widget, kept). A face's previous
/// widgets are freed when it is filled again.
class AsyncContent : public Gtk::Stack {
 public:
  struct Options {
    std::string name{};
    /// The title of the default error face (ErrorState).
    std::string errorTitle{};
    /// The default error face's retry button; none without it.
    std::function<void()> onRetry{};
    int spinnerSize = 48;
    /// For faces that sit among other parts of a column: the stack takes the
    /// size of the face shown rather than of its largest, and does not stretch.
    bool compact = false;
    /// A managed placeholder kept as the empty face, for showEmpty().
    Gtk::Widget* empty = nullptr;
  };
  /// `content` is a managed widget; the stack takes it.
  AsyncContent(Gtk::Widget& content, Options options);

  void showLoading();
  /// The default error face: ErrorState with the error's friendly text.
  void showError(std::exception_ptr error);
  /// A screen's own error face; `view` is a managed widget.
  void showErrorView(Gtk::Widget& view);
  /// `placeholder` (a managed widget: EmptyState, EmptyInfo, …) as the empty face.
  void showEmpty(Gtk::Widget& placeholder);
  /// The empty face as it stands (the placeholder of the options).
  void showEmpty();
  void showContent();

  /// "loading", "error", "empty" or "content".
  std::string face() const;

 private:
  void fill(Gtk::Box& holder, Gtk::Widget& view, const char* face);
  /// Shows the face; the spinner turns only while it is the one shown: a
  /// turning spinner restyles the whole window every frame, shown or not.
  void showFace(const char* face);

  Options options_;
  Gtk::Spinner* spinner_ = nullptr;
  Gtk::Box* error_ = nullptr;
  Gtk::Box* empty_ = nullptr;
};

}  // namespace tarvex
