// SPDX-License-Identifier: MIT
#pragma once
// The product categories tab of management: every category with its icon
// and colour (edit, delete), a summary of how the products spread over them,
// and the "New category" button; the form dialog creates or edits one.
//
// Widget names: "product-categories", "product-categories-list",
// "product-category-<id>", "product-category-edit-<id>",
// "product-category-delete-<id>", "product-categories-summary",
// "product-categories-summary-count", "product-categories-summary-products",
// "product-categories-top-<n>", "product_categories_create"; in the dialog
// "category-form-name", "category-form-cancel", "category-form-save".
#include <optional>
#include <vector>

#include "core/async/spawn.h"
#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "data/tables/product_categories.h"
#include "data/tables/products.h"
#include "features/common/layout/card_list_page.h"

namespace tarvex {

class ProviderContainer;

/// Opens the category form over the context's window; returns at once.
void showProductCategoryFormDialog(Gtk::Widget& context, ProviderContainer& container,
                                   std::optional<ProductCategory> existing = std::nullopt);

class ProductCategoriesView : public CardListPage {
 public:
  explicit ProductCategoriesView(ProviderContainer& container);
  ~ProductCategoriesView() override;

 private:
  void renderSummary();
  Gtk::Widget* makeCard(const ProductCategory& category);
  void confirmDelete(const ProductCategory& category);

  ProviderContainer& container_;
  AsyncValue<std::vector<ProductCategory>> categories_ = AsyncValue<std::vector<ProductCategory>>::loading();
  std::vector<Product> products_;
  Subscription categoriesWatch_;
  Subscription productsWatch_;
  AsyncScope scope_;
};

}  // namespace tarvex
