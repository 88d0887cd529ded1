// SPDX-License-Identifier: MIT
#include "presentation/product_search/products_search_providers.h"

#include <exception>
#include <utility>

#include "core/streams/combinators.h"
#include "repositories/products/product_repository_provider.h"

namespace tarvex {

const Family<NotifierProvider<ProductsSearchQuery>, std::string> productsSearchQueryProvider(
    [](Ref&, const std::string&) { return std::make_shared<ProductsSearchQuery>(); },
    {.autoDispose = true, .name = "productsSearchQueryProvider"});

const Family<NotifierProvider<ProductsSearchCategory>, std::string> productsSearchCategoryProvider(
    [](Ref&, const std::string&) { return std::make_shared<ProductsSearchCategory>(); },
    {.autoDispose = true, .name = "productsSearchCategoryProvider"});

const Family<NotifierProvider<ProductCategoryPanelCollapsed>, std::string> productCategoryPanelCollapsedProvider(
    [](Ref&, const std::string&) { return std::make_shared<ProductCategoryPanelCollapsed>(); },
    {.autoDispose = true, .name = "productCategoryPanelCollapsedProvider"});

const StreamProvider<std::shared_ptr<const ProductCatalogue>> productCatalogueProvider(
    [](Ref& ref) {
      std::shared_ptr<ProductRepository> products = ref.watch(productRepositoryProvider);
      return map(products->watchProducts(),
                 [](const std::vector<ProductWithRecipe>& list) { return buildProductCatalogue(list); });
    },
    {.autoDispose = true, .name = "productCatalogueProvider"});

const Family<StreamProvider<std::vector<ProductViewModel>>, ProductsSearchArgs> productsSearchProvider(
    [](Ref& ref, const ProductsSearchArgs& args) -> Stream<std::vector<ProductViewModel>> {
      ProductSearchFilter filter{.query = ref.watch(productsSearchQueryProvider(args.instanceId)),
                                 .category = ref.watch(productsSearchCategoryProvider(args.instanceId)),
                                 .showInactive = args.showInactive};
      const AsyncValue<std::shared_ptr<const ProductCatalogue>> catalogue = ref.watch(productCatalogueProvider);
      if (catalogue.hasError()) return Stream<std::vector<ProductViewModel>>::error(catalogue.error());
      if (!catalogue.hasValue()) return Stream<std::vector<ProductViewModel>>::never();
      return Stream<std::vector<ProductViewModel>>::value(productsMatching(*catalogue.value(), filter));
    },
    {.autoDispose = true, .name = "productsSearchProvider"});

}  // namespace tarvex
