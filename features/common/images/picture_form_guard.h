// SPDX-License-Identifier: MIT
#pragma once
// The body of an editor dialog whose form holds the entity's pictures
// (products, ingredients).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/common/forms/unsaved_changes_guard.h"
#include "features/common/images/entity_images.h"

namespace tarvex {

/// `body` guarded against losing the form's changes and, when editing the
/// entity `id`, given its stored pictures once: they fill an empty list
/// without counting as an edit. `Form` gives tracker(), prefillImages() and
/// its pictures' control under Form::kImages.
template <class Form>
Gtk::Widget* guardPictureForm(ProviderContainer& container, EntityType entityType, const std::optional<std::string>& id,
                              const std::shared_ptr<Form>& model, Gtk::Widget& body) {
  std::weak_ptr<Form> form = model;
  auto* guard = Gtk::make_managed<UnsavedChangesGuard>(
      [form] {
        auto held = form.lock();
        return held && held->tracker()->isDirty();
      },
      body);
  if (!id) return guard;
  return Gtk::make_managed<EntityImagesPrefill>(
      container, entityType, *id,
      [form] {
        auto held = form.lock();
        if (!held) return true;
        const auto& images = held->template control<std::vector<PlatformImage>>(Form::kImages)->value();
        return images && !images->empty();
      },
      [form](std::vector<PlatformImage> images) {
        if (auto held = form.lock()) held->prefillImages(std::move(images));
      },
      *guard);
}

}  // namespace tarvex
