// SPDX-License-Identifier: MIT
#include "presentation/product_search/products_search_providers.h"

#include <exception>
#include <utility>

#include "core/streams/combinators.h"
#include "repositories/products/product_repository_provider.h"

namespace tarvex {

// Builds the chain behind a search block: query, category and panel state per key, one catalogue
// stream without a key, and the product list that joins them. A new query, category or catalogue
// value runs productsSearchProvider's builder again. The catalogue itself lives in a follower that
// the stream's two steps share.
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
      // Watched, not read once: another repository runs this builder again with a fresh follower.
      std::shared_ptr<ProductRepository> products = ref.watch(productRepositoryProvider);
      auto follower = std::make_shared<ProductCatalogueFollower>();
      // A change that changed nothing shown (a refused write) is not passed on.
      auto followed = where(products->watchProductChanges(),
                            [follower](const ProductChanges& changes) { return follower->apply(changes); });
      // By the time this step runs, the filter above has already applied the change, so the
      // catalogue read here includes it.
      return map(std::move(followed), [follower](const ProductChanges&) {
        return std::shared_ptr<const ProductCatalogue>(follower->catalogue());
      });
    },
    {.autoDispose = true, .name = "productCatalogueProvider"});

const Family<StreamProvider<ProductMatches>, ProductsSearchArgs> productsSearchProvider(
    [](Ref& ref, const ProductsSearchArgs& args) -> Stream<ProductMatches> {
      // Query and category are watched before the early returns below, so their changes are
      // followed while the catalogue is still loading too.
      ProductSearchFilter filter{.query = ref.watch(productsSearchQueryProvider(args.instanceId)),
                                 .category = ref.watch(productsSearchCategoryProvider(args.instanceId)),
                                 .showInactive = args.showInactive};
      const AsyncValue<std::shared_ptr<const ProductCatalogue>> catalogue = ref.watch(productCatalogueProvider);
      // The error is tested first, so it wins over a value held beside it.
      if (catalogue.hasError()) return Stream<ProductMatches>::error(catalogue.error());
      // A stream that gives nothing keeps the list waiting; the catalogue's arrival runs this
      // builder again.
      if (!catalogue.hasValue()) return Stream<ProductMatches>::never();
      return Stream<ProductMatches>::value(productsMatching(catalogue.value(), filter));
    },
    {.autoDispose = true, .name = "productsSearchProvider"});

}  // namespace tarvex
