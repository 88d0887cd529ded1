// SPDX-License-Identifier: MIT
#include "features/common/platform/native_file_chooser.h"

#include <glib.h>
#include <gtkmm/filechoosernative.h>
#include <gtkmm/window.h>

#include "core/async/completion.h"

namespace tarvex {
namespace {

using ChosenPath = std::optional<std::filesystem::path>;

// The window the dialog belongs to: the active top-level window, else none.
Gtk::Window* activeWindow() {
  for (Gtk::Window* window : Gtk::Window::list_toplevels())
    if (window->is_active()) return window;
  return nullptr;
}

// The filters keep the order of the request. Within one filter a file needs to match only one of
// the patterns, and a request without filters leaves the dialog unfiltered.
void addFilters(const Glib::RefPtr<Gtk::FileChooserNative>& dialog, const std::vector<FileTypeFilter>& filters) {
  for (const FileTypeFilter& wanted : filters) {
    auto filter = Gtk::FileFilter::create();
    filter->set_name(wanted.name);
    for (const std::string& pattern : wanted.patterns) filter->add_pattern(pattern);
    dialog->add_filter(filter);
  }
}

using ChosenPaths = std::vector<std::filesystem::path>;

// Runs the dialog until it answers; cancelled or closed gives no file.
Task<ChosenPaths> runDialog(Glib::RefPtr<Gtk::FileChooserNative> dialog) {
  Completer<ChosenPaths> answered;
  // The task is taken before the handler is connected; the handler completes its own copy of the
  // completer, and that ends the co_await below.
  auto answer = answered.task();
  // The frame holds the dialog until it answers; the handler only points at it.
  Gtk::FileChooserNative* shown = dialog.get();
  // Capturing the RefPtr here would make the dialog hold a reference to itself through its own
  // signal, and it would not be freed.
  dialog->signal_response().connect([shown, answered](int response) mutable {
    ChosenPaths chosen;
    if (response == Gtk::RESPONSE_ACCEPT) {
      // Empty names are skipped, so even an accepted dialog can give an empty list, which callers
      // see just like a cancelled one.
      for (const std::string& file : shown->get_filenames())
        if (!file.empty()) chosen.emplace_back(file);
    }
    // Hidden before the answer goes out, so the dialog is off the screen when the waiting code
    // goes on.
    shown->hide();
    answered.complete(std::move(chosen));
  });
  dialog->set_modal(true);
  dialog->show();
  co_return co_await std::move(answer);
}

// Turns the list into the answer for a single file: no path becomes nullopt, and paths after the
// first are dropped.
ChosenPath firstOf(ChosenPaths paths) {
  if (paths.empty()) return std::nullopt;
  return std::move(paths.front());
}

// The parent is passed by reference, so having none needs the other overload of create.
Glib::RefPtr<Gtk::FileChooserNative> openDialog(const OpenFileRequest& request) {
  Gtk::Window* parent = activeWindow();
  auto dialog = parent != nullptr
                    ? Gtk::FileChooserNative::create(request.title, *parent, Gtk::FILE_CHOOSER_ACTION_OPEN)
                    : Gtk::FileChooserNative::create(request.title, Gtk::FILE_CHOOSER_ACTION_OPEN);
  addFilters(dialog, request.filters);
  return dialog;
}

// Where a save dialog opens: the user's documents folder (XDG), the home
// folder when there is none, never the program's working folder.
std::string documentsFolder() {
  // GLib gives null when no documents folder is set, and a folder that is set may not exist on
  // disk, so both are checked.
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  if (documents != nullptr && g_file_test(documents, G_FILE_TEST_IS_DIR)) return documents;
  return g_get_home_dir();
}

// Holds no state: each call builds its own dialog, and the request is taken by value so that it
// lives in the coroutine's frame.
class NativeFileChooser final : public FileChooser {
 public:
  Task<ChosenPath> openFile(OpenFileRequest request) override {
    auto run = runDialog(openDialog(request));
    co_return firstOf(co_await std::move(run));
  }

  Task<ChosenPaths> openFiles(OpenFileRequest request) override {
    auto dialog = openDialog(request);
    // Must be set before the dialog is shown; without it the user can pick just one file.
    dialog->set_select_multiple(true);
    auto run = runDialog(dialog);
    co_return co_await std::move(run);
  }

  Task<ChosenPath> saveFile(SaveFileRequest request) override {
    Gtk::Window* parent = activeWindow();
    auto dialog = parent != nullptr
                      ? Gtk::FileChooserNative::create(request.title, *parent, Gtk::FILE_CHOOSER_ACTION_SAVE)
                      : Gtk::FileChooserNative::create(request.title, Gtk::FILE_CHOOSER_ACTION_SAVE);
    // The dialog itself asks about replacing an existing file, so a path returned from here may
    // already exist.
    dialog->set_do_overwrite_confirmation(true);
    dialog->set_current_folder(documentsFolder());
    // Without a suggestion the name field is left as the dialog sets it up.
    if (!request.suggestedName.empty()) dialog->set_current_name(request.suggestedName);
    addFilters(dialog, request.filters);
    auto run = runDialog(dialog);
    co_return firstOf(co_await std::move(run));
  }
};

}  // namespace

std::shared_ptr<FileChooser> nativeFileChooser() { return std::make_shared<NativeFileChooser>(); }

}  // namespace tarvex
