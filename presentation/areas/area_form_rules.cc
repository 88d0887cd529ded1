// SPDX-License-Identifier: MIT
#include "presentation/areas/area_form_rules.h"

#include <stdexcept>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/utils/trim.h"
#include "presentation/pos/cart_hooks.h"

namespace tarvex {

// Carries an area between its stored form and the dialog's editable draft, and passes the result
// to the area commands. Opening the dialog fills unset values with defaults, and saving checks the
// name before it creates or updates. The quick toggle bypasses the draft, so that it doesn't store
// those defaults.
AreaDraft areaDraftOf(const std::optional<Area>& area) {
  if (!area) return {};
  return {.name = area->name,
          .description = area->description.value_or(""),
          .iconCode = area->iconCode.value_or(kDefaultAreaIconCode),
          .colorValue = area->colorValue.value_or(kDefaultAreaColour),
          .active = area->active};
}

std::optional<AreaFields> areaFieldsOf(const AreaDraft& draft) {
  const std::string name = trimWhiteSpace(draft.name);
  if (name.empty()) return std::nullopt;
  // Icon and colour are stored even if the area had none: opening such an area and saving it
  // unchanged writes the defaults. A description of spaces alone isn't empty and is kept.
  return AreaFields{.name = name,
                    .description = draft.description.empty() ? std::nullopt : std::optional(draft.description),
                    .iconCode = draft.iconCode,
                    .colorValue = draft.colorValue,
                    .active = draft.active};
}

AreaFields toggledAreaFields(const Area& area) {
  return {.name = area.name,
          .description = area.description,
          .iconCode = area.iconCode,
          .colorValue = area.colorValue,
          .active = !area.active};
}

AreaCounts areaCounts(const std::vector<Area>& areas) {
  AreaCounts counts;
  counts.all = static_cast<int>(areas.size());
  for (const Area& area : areas) counts.active += area.active ? 1 : 0;
  // Derived from the other two, so active and paused add up to all: five areas with three active
  // give two paused.
  counts.paused = counts.all - counts.active;
  return counts;
}

Task<void> saveArea(ProviderContainer& container, std::optional<Area> existing, AreaDraft draft) {
  std::optional<AreaFields> fields = areaFieldsOf(draft);
  // Raised before either command is called, so a blank name changes nothing; the caller receives
  // it on awaiting the task.
  if (!fields) throw std::invalid_argument(std::string(currentL10n()->sElNombreEsObligatorio()));
  // An existing area gives only its id here; all the stored values come from the draft.
  if (existing) co_await updateArea(container, existing->id, std::move(*fields));
  else co_await createArea(container, std::move(*fields));
}

Task<void> deleteAreaEverywhere(ProviderContainer& container, std::string id) {
  // The callback holds a plain pointer, which keeps nothing alive: the container must outlast the
  // awaited deletion.
  ProviderContainer* owner = &container;
  co_await deleteArea(container, std::move(id),
                      [owner](const std::string& areaId) { clearAreaFromOpenCarts(*owner, areaId); });
}

}  // namespace tarvex
