// SPDX-License-Identifier: MIT
#include "presentation/product_categories/product_categories_state.h"

#include <algorithm>
#include <map>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/utils/trim.h"
#include "core/utils/utf16_length.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/forms/form_validators.h"
#include "presentation/forms/validation_messages.h"
#include "presentation/icons/product_category_icon.h"
#include "repositories/product_categories/product_category_repository.h"
#include "repositories/products/product_repository.h"
#include "repositories/products/product_repository_provider.h"
#include "repositories/product_categories/product_category_repository_provider.h"

namespace tarvex {

// Feeds the categories screen and carries out its writes. Products arrive as a stream from the
// repository, and a pure function condenses them with the categories into totals and the largest
// groups. Saving and deleting are coroutines that read the repository from the container, await
// its write and rethrow a failure to the caller. Name validation and saving trim the name the same
// way, so the text that is measured is the text that is stored.
const StreamProvider<std::vector<Product>> categoriesScreenProductsProvider(
    [](Ref& ref) { return ref.watch(productRepositoryProvider)->watchAll(); },
    {.autoDispose = true, .name = "categoriesScreenProductsProvider"});

int shownCategoryIcon(const ProductCategory& category) {
  // The test is for presence, not for a non-zero value: a stored code of 0 is still used, and the
  // name decides only when nothing is stored.
  if (category.iconCode) return static_cast<int>(*category.iconCode);
  return ProductCategoryIcon::forName(category.name);
}

Argb shownCategoryColour(const ProductCategory& category) {
  if (category.colorValue) return static_cast<Argb>(*category.colorValue);
  return ProductCategoryIcon::colorForName(category.name);
}

std::string CategoryUsage::text() const {
  return std::to_string(count) + " (stock " + CurrencyFormatter::formatPrice(stock) + ")";
}

CategoriesSummary categoriesSummary(const std::vector<ProductCategory>& categories,
                                    const std::vector<Product>& products) {
  // Ids are resolved to names first because the groups are keyed by name: two categories that
  // share a name are counted as one group.
  std::map<std::string, std::string> nameById;
  for (const ProductCategory& category : categories) nameById[category.id] = category.name;
  std::vector<CategoryUsage> groups;
  std::map<std::string, std::size_t> indexByName;
  for (const Product& product : products) {
    std::string group = "Sin categoría";
    if (product.categoryId) {
      // An id missing from the map leaves the group at its default, so products of a deleted
      // category are counted with those that have none.
      auto found = nameById.find(*product.categoryId);
      if (found != nameById.end()) group = found->second;
    }
    // The current size is the index the new group will take. For products in A, B, A, the map gets
    // A=0 and B=1, and the third product finds A=0 and adds nothing.
    auto [it, added] = indexByName.try_emplace(group, groups.size());
    if (added) groups.push_back(CategoryUsage{.name = group});
    groups[it->second].count += 1;
    groups[it->second].stock += product.stock;
  }
  // Sorting moves the groups, so the indexes in indexByName are no longer valid from here on.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const CategoryUsage& a, const CategoryUsage& b) { return a.count > b.count; });
  if (groups.size() > 3) groups.resize(3);
  return CategoriesSummary{.categoryCount = static_cast<int>(categories.size()),
                           .productCount = static_cast<int>(products.size()),
                           .top = std::move(groups)};
}

std::optional<std::string> categoryNameError(const std::string& name) {
  if (trimWhiteSpace(name).empty()) return std::string(currentL10n()->sElNombreEsObligatorio());
  // Length is counted in UTF-16 units after trimming, so surrounding spaces never make a name too
  // long, while a character outside the basic plane counts as two.
  if (utf16Length(trimWhiteSpace(name)) > Validators::kLabelColumnMaxLength) {
    return maxLengthMessage(Validators::kLabelColumnMaxLength)();
  }
  return std::nullopt;
}

// The existing category and the draft are taken by value, so the coroutine owns them while it is
// suspended; the local shared pointer likewise keeps the repository alive until the write ends.
Task<void> saveProductCategory(ProviderContainer& container, std::optional<ProductCategory> existing,
                               ProductCategoryDraft draft) {
  std::shared_ptr<ProductCategoryRepository> categories = container.read(productCategoryRepositoryProvider);
  const std::string name = trimWhiteSpace(draft.name);
  if (existing) {
    // Starting from a copy keeps the id, the creation time and whatever else the draft does not
    // carry.
    ProductCategory changed = *existing;
    changed.name = name;
    changed.iconCode = draft.iconCode;
    changed.colorValue = static_cast<std::int64_t>(draft.colorValue);
    auto writing = categories->update(changed);
    throwIfFailed(co_await std::move(writing));
    co_return;
  }
  // Id and creation time both come from the database's stamps rather than from a clock or
  // generator of this function.
  const RowStamps& stamps = container.read(databaseProvider)->stamps();
  ProductCategory created{.id = stamps.newId(),
                          .name = name,
                          .iconCode = draft.iconCode,
                          .colorValue = static_cast<std::int64_t>(draft.colorValue),
                          .createdAt = stamps.now()};
  auto writing = categories->create(created);
  throwIfFailed(co_await std::move(writing));
}

Task<void> deleteProductCategory(ProviderContainer& container, std::string id) {
  std::shared_ptr<ProductCategoryRepository> categories = container.read(productCategoryRepositoryProvider);
  auto removing = categories->deleteById(std::move(id));
  throwIfFailed(co_await std::move(removing));
}

}  // namespace tarvex
