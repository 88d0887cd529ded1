// SPDX-License-Identifier: MIT
#pragma once
// The create-or-edit form of one record, as showFormDialog shows it.
#include <gtkmm/box.h>

#include <optional>
#include <string>
#include <utility>

#include "features/common/forms/form_dialog.h"

namespace tarvex {

class ProviderContainer;

/// A vertical form named `name` over the record being edited (none when
/// creating) and the dialog it stands in; the derived form sets the
/// FormDialogParts it gives the dialog.
template <class Record>
class RecordForm : public Gtk::Box, public FormDialogParts {
 protected:
  RecordForm(ProviderContainer& container, std::optional<Record> existing, DialogHandle<bool> dialog,
             const std::string& name)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
        container_(container),
        existing_(std::move(existing)),
        dialog_(std::move(dialog)) {
    set_name(name);
  }

  ProviderContainer& container_;
  std::optional<Record> existing_;
  DialogHandle<bool> dialog_;
};

}  // namespace tarvex
