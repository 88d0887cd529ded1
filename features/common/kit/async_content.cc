// SPDX-License-Identifier: MIT
#include "features/common/kit/async_content.h"

#include <gtkmm/box.h>
#include <gtkmm/spinner.h>

#include <string_view>

#include "features/common/kit/clear_children.h"
#include "features/common/layout/placeholders.h"

namespace tarvex {

// Switches a stack between four pages by name. The constructor adds the pages once, and each later
// change of face ends in showFace(), which keeps the spinner in step. The error and empty pages
// are boxes that fill() empties and repacks, while the content widget is added directly and stays
// in place.
AsyncContent::AsyncContent(Gtk::Widget& content, Options options) : options_(std::move(options)) {
  set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
  // A compact face asks for no spare room, in either direction: inside a
  // side panel an expanding one would take the room of the panel's neighbour.
  set_hexpand(!options_.compact);
  set_vexpand(!options_.compact);
  if (options_.compact) set_homogeneous(false);
  spinner_ = Gtk::make_managed<Gtk::Spinner>();
  spinner_->set_name(options_.name + "-loading");
  spinner_->set_size_request(options_.spinnerSize, options_.spinnerSize);
  spinner_->set_halign(Gtk::ALIGN_CENTER);
  spinner_->set_valign(Gtk::ALIGN_CENTER);
  add(*spinner_, "loading");
  error_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  error_->set_name(options_.name + "-error");
  add(*error_, "error");
  empty_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  empty_->set_name(options_.name + "-empty");
  if (options_.empty != nullptr) empty_->pack_start(*options_.empty, Gtk::PACK_EXPAND_WIDGET);
  add(*empty_, "empty");
  add(content, "content");
  // Must come before showFace(): a GtkStack does not switch to a child that is not itself visible.
  show_all_children();
  showFace("loading");
}

void AsyncContent::showFace(const char* face) {
  set_visible_child(face);
  // Wrapped in a string_view to compare the characters; two const char* would compare addresses.
  if (std::string_view(face) == "loading")
    spinner_->start();
  else
    spinner_->stop();
}

void AsyncContent::showLoading() { showFace("loading"); }

void AsyncContent::showError(std::exception_ptr error) {
  auto* view = Gtk::make_managed<ErrorState>(error, options_.errorTitle, options_.onRetry);
  view->set_valign(Gtk::ALIGN_CENTER);
  showErrorView(*view);
}

void AsyncContent::showErrorView(Gtk::Widget& view) { fill(*error_, view, "error"); }

void AsyncContent::showEmpty(Gtk::Widget& placeholder) { fill(*empty_, placeholder, "empty"); }

// Shows what the box last held: after showEmpty(placeholder) that is the later widget, as fill()
// has already deleted a managed one from the options.
void AsyncContent::showEmpty() { showFace("empty"); }

void AsyncContent::showContent() { showFace("content"); }

std::string AsyncContent::face() const { return std::string(get_visible_child_name()); }

void AsyncContent::fill(Gtk::Box& holder, Gtk::Widget& view, const char* face) {
  // Deletes the managed widgets of the previous face, so `view` must not be one already in
  // `holder`.
  clearChildren(holder);
  holder.pack_start(view, Gtk::PACK_EXPAND_WIDGET);
  holder.show_all();
  showFace(face);
}

}  // namespace tarvex
