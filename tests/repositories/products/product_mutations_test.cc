// SPDX-License-Identifier: MIT
// The product editor's mutations over a real database file: the row they
// build, the recipe kept in step, the in-use refusal, what they publish and
// the errors they raise.
#include "repositories/products/product_mutations.h"

#include <gtest/gtest.h>

#include <map>

#include "core/l10n/app_exception.h"
#include "core/l10n/refusal.h"
#include "data/tables/ingredients.h"
#include "repositories/products/cart_line.h"
#include "repositories/products/local_product_repository.h"
#include "repositories/products/product_repository_provider.h"
#include "data/providers/database_providers.h"
#include "repositories/support/repository_fixture.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

/// The local repository with create or update answered by the test.
class SteeredProductRepository final : public ProductRepository {
 public:
  // Takes the repository that does the real work. Unless a test sets one of the two functions
  // below, calls go straight through to it.
  explicit SteeredProductRepository(std::shared_ptr<ProductRepository> inner) : inner_(std::move(inner)) {}
  // Answers both create and createWithRecipe while set. The inner repository is then not called,
  // so nothing is written; an empty function means no steering.
  std::function<Task<CommandResult>(Product)> onCreate;
  // The same for update and updateWithRecipe.
  std::function<Task<CommandResult>(Product)> onUpdate;

  Task<std::vector<Product>> getAll() override { return inner_->getAll(); }
  Task<std::optional<Product>> getById(std::string id) override { return inner_->getById(id); }
  Stream<std::vector<Product>> watchAll() override { return inner_->watchAll(); }
  Stream<std::vector<ProductWithRecipe>> watchProducts() override { return inner_->watchProducts(); }
  Task<CommandResult> create(Product p) override { return onCreate ? onCreate(p) : inner_->create(p); }
  Task<CommandResult> update(Product p) override { return onUpdate ? onUpdate(p) : inner_->update(p); }
  Task<CommandResult> deleteById(std::string id) override { return inner_->deleteById(id); }
  // A steered answer gets the product alone; the recipe is dropped.
  Task<CommandResult> createWithRecipe(Product p, std::vector<ProductIngredient> r) override {
    return onCreate ? onCreate(p) : inner_->createWithRecipe(p, r);
  }
  Task<CommandResult> updateWithRecipe(Product p, std::vector<ProductIngredient> r) override {
    return onUpdate ? onUpdate(p) : inner_->updateWithRecipe(p, r);
  }
  Task<std::vector<ProductIngredient>> getIngredientsForProduct(std::string id) override {
    return inner_->getIngredientsForProduct(id);
  }
  Task<void> addIngredientToProduct(std::string p, std::string i, double q) override {
    return inner_->addIngredientToProduct(p, i, q);
  }
  Task<void> updateIngredientQuantity(std::string p, std::string i, double q) override {
    return inner_->updateIngredientQuantity(p, i, q);
  }
  Task<void> removeIngredientFromProduct(std::string p, std::string i) override {
    return inner_->removeIngredientFromProduct(p, i);
  }
  Task<bool> isStockNonNegative(std::string id) override { return inner_->isStockNonNegative(id); }
  Task<bool> reserveStock(std::string id, std::int64_t q) override { return inner_->reserveStock(id, q); }
  Task<void> restoreStock(std::string id, std::int64_t q) override { return inner_->restoreStock(id, q); }

 private:
  std::shared_ptr<ProductRepository> inner_;
};

// Runs the mutation providers in a container whose repository can be steered and whose hooks write
// into three lists: caught for published errors, notified for refusals told to the user and
// refreshed for products sent to the cart. A test starts a mutation with run or failureOf, then
// compares the stored products and recipes, the interceptor's calls and those lists.
class ProductMutationsTest : public ::testing::Test {
 protected:
  // The member initializers have run before this body, so steered is ready although it is declared
  // further down.
  ProductMutationsTest() {
    // Replaces the fixture's container but keeps its database and interceptor, so that fx.db() and
    // fx.interceptor show what the mutations did. The hooks capture this and are valid only as
    // long as the test object.
    fx.container = std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(fx.database),
        syncInterceptorProvider.overrideWithValue(fx.interceptor),
        productRepositoryProvider.overrideWithValue(steered),
        inventoryMutationHooksProvider.overrideWithValue(InventoryMutationHooks{
            .notifyCaught = [this](std::exception_ptr e) { caught.push_back(e); },
            .notifyRefusal = [this](const Refusal& r) { notified.push_back(r); },
            .refreshProductInCart = [this](const ProductViewModel& p) { refreshed.push_back(p); }}),
    });
    // The ingredients a recipe may name. A line with another id, such as "missing" in the tests
    // below, makes the recipe write fail.
    for (const char* id : {"A", "B", "C"}) {
      runUntilComplete(fx.db().ingredients().insert(
          IngredientsCompanion::insert(std::string("Ingrediente ") + id, 1.0, 10.0, 0.0, UnitType::kg, {.id = std::string(id)})));
    }
  }

  // The code has spaces around it to show that the mutation trims it.
  ProductFormValues form(std::string name, std::vector<RecipeLineInput> lines = {}) {
    return {.name = std::move(name), .code = " C-1 ", .unitaryPriceSell = 2.5, .stock = 4, .stockMin = 1,
            .ingredients = std::move(lines)};
  }
  template <class P>
  void run(const P& provider) {
    // A mutation's error is rethrown here, which is what failureOf relies on.
    runUntilComplete(firstResult(*fx.container, provider));
  }
  // What the mutation raised, as it came.
  template <class P>
  std::exception_ptr failureOf(const P& provider) {
    try {
      run(provider);
    } catch (...) {
      // Keeps the exception itself and not its text, so that a test can check that the very same
      // object was published.
      return std::current_exception();
    }
    ADD_FAILURE() << "the mutation did not fail";
    return nullptr;
  }
  // Empty for a null pointer and for an exception of another type. Comparing with nullopt thus
  // says that the error was no refusal; that there was an error at all is checked by failureOf.
  static std::optional<Refusal> refusalIn(std::exception_ptr error) {
    try {
      if (error) std::rethrow_exception(error);
    } catch (const Refusal& refusal) {
      return refusal;
    } catch (...) {
    }
    return std::nullopt;
  }
  std::vector<Product> products() { return runUntilComplete(steered->getAll()); }
  // Keyed by ingredient, so recipes compare without regard to the order of their lines.
  std::map<std::string, double> recipe(const std::string& id) {
    std::map<std::string, double> lines;
    for (const auto& line : runUntilComplete(steered->getIngredientsForProduct(id))) {
      lines[line.ingredientId] = line.quantity;
    }
    return lines;
  }
  // Takes the first product as the new one, so it must be called while the store is empty.
  std::string createOne(std::vector<RecipeLineInput> lines = {}) {
    run(createProductProvider(form("Latte", std::move(lines))));
    return products().at(0).id;
  }

  testing::RepositoryFixture fx;
  // The shared_ptr to the DAO uses the aliasing constructor: it points at the DAO but shares
  // ownership of the database, which therefore lives as long as the repository needs it. It reads
  // fx, so fx must be declared first.
  std::shared_ptr<SteeredProductRepository> steered = std::make_shared<SteeredProductRepository>(
      std::make_shared<LocalProductRepository>(std::shared_ptr<ProductsDao>(fx.database, &fx.database->productsDao()),
                                               fx.interceptor));
  std::vector<std::exception_ptr> caught;
  std::vector<Refusal> notified;
  std::vector<ProductViewModel> refreshed;
};

TEST_F(ProductMutationsTest, CreateBuildsTheRowThenItsRecipeWhichIsNotHandedOver) {
  // Ingredient A appears twice, and the last line wins: the recipe holds 3 of it, neither 2 nor
  // the sum 5.
  const std::string id = createOne({{"A", 2}, {"B", 1}, {"A", 3}});
  const Product created = products().at(0);
  EXPECT_EQ(created.name, "Latte");
  EXPECT_EQ(created.code, "C-1");
  EXPECT_EQ(created.taxId, std::nullopt);
  EXPECT_EQ(created.images, std::nullopt);
  EXPECT_EQ(recipe(id), (std::map<std::string, double>{{"A", 3}, {"B", 1}}));
  EXPECT_EQ(fx.interceptor->methods(), std::vector<std::string>{"create product"});

  ProductFormValues blank = form("Té");
  // Only spaces: trimmed to nothing, the code is stored as absent and not as an empty text.
  blank.code = "   ";
  run(createProductProvider(blank));
  for (const Product& p : products()) EXPECT_EQ(p.code, p.name == "Té" ? std::nullopt : std::optional<std::string>("C-1"));
  EXPECT_TRUE(caught.empty());
}

TEST_F(ProductMutationsTest, AFailedHandOverUndoesTheNewProductAndIsPublishedOnceAsItCame) {
  fx.interceptor->failNext = true;
  const std::exception_ptr error = failureOf(createProductProvider(form("Latte", {{"A", 1}})));
  EXPECT_EQ(errorText(error), "hand-over failed");
  ASSERT_EQ(caught.size(), 1u);
  // Equal exception pointers refer to the same exception object, so the error was published
  // without being wrapped or copied.
  EXPECT_EQ(caught[0], error);
  EXPECT_TRUE(products().empty());
  // Counts the table itself, because without a product there is no id to ask a recipe for.
  EXPECT_EQ(runUntilComplete(fx.db().customSelect("SELECT * FROM product_ingredients")).size(), 0u);
}

TEST_F(ProductMutationsTest, UpdateBringsTheRecipeInStepAndRefreshesTheCart) {
  const std::string id = createOne({{"A", 2}, {"B", 1}});
  fx.interceptor->clear();
  // Against the stored A 2 and B 1 this covers three cases at once: A stays, B is removed and C is
  // added.
  UpdateProductArgs args{.id = id, .values = form("Latte grande", {{"A", 2}, {"C", 0.5}})};
  run(updateProductProvider(args));
  EXPECT_EQ(recipe(id), (std::map<std::string, double>{{"A", 2}, {"C", 0.5}}));
  EXPECT_EQ(fx.interceptor->methods(), std::vector<std::string>{"update product"});
  ASSERT_EQ(refreshed.size(), 1u);
  EXPECT_EQ(refreshed[0].name, "Latte grande");
  // The product sent to the cart carries neither images nor ingredients, although the stored
  // recipe has two lines.
  EXPECT_EQ(refreshed[0].images, std::nullopt);
  EXPECT_EQ(refreshed[0].ingredients, std::nullopt);

  // Now the set of ingredients stays the same and only the quantity of A changes.
  args.values.ingredients = {{"A", 3}, {"C", 0.5}};
  run(updateProductProvider(args));
  EXPECT_EQ(recipe(id), (std::map<std::string, double>{{"A", 3}, {"C", 0.5}}));
}

TEST_F(ProductMutationsTest, ImagesAreKeptWhenNotGivenAndRemovedByAnEmptyList) {
  ProductFormValues values = form("Latte");
  values.images = std::vector<PlatformImage>{{.name = "a.png", .size = 2, .bytes = {1, 2}}};
  run(createProductProvider(values));
  const std::string id = products().at(0).id;
  ASSERT_EQ(products().at(0).images->toVector(), std::vector<Bytes>{Bytes({1, 2})});

  // Absent images mean "not changed", so the one stored above must survive the update.
  values.images = std::nullopt;
  values.name = "Sin cambio de imágenes";
  run(updateProductProvider({id, values}));
  EXPECT_EQ(products().at(0).images->size(), 1u);

  // An empty list, unlike an absent one, removes the images. The check below accepts either no
  // value or an empty one.
  values.images = std::vector<PlatformImage>{};
  run(updateProductProvider({id, values}));
  EXPECT_FALSE(products().at(0).images.has_value() && !products().at(0).images->empty());
}

TEST_F(ProductMutationsTest, ARefusedUpdateStopsBeforeTheRecipe) {
  const std::string id = createOne({{"A", 2}});
  // The repository answers with a failed result and does not throw; the mutation has to turn it
  // into an error with the same text.
  steered->onUpdate = [](Product) { return readyTask(CommandResult::failure("Producto bloqueado")); };
  const std::exception_ptr error = failureOf(updateProductProvider({id, form("Otro", {{"B", 1}})}));
  EXPECT_EQ(errorText(error), "Producto bloqueado");
  EXPECT_EQ(caught.size(), 1u);
  EXPECT_EQ(recipe(id), (std::map<std::string, double>{{"A", 2}}));
  EXPECT_TRUE(refreshed.empty());

  // A refused create adds no recipe line either; without a text the default one.
  CommandResult silent = CommandResult::failure("");
  // Removes the message altogether, which is the case where the default text is used.
  silent.errorMessage = std::nullopt;
  steered->onCreate = [silent](Product) { return readyTask(silent); };
  EXPECT_EQ(errorText(failureOf(createProductProvider(form("Nuevo", {{"A", 1}})))), "El servidor rechazó el comando");
  // The one line left is A 2 of the first product.
  EXPECT_EQ(runUntilComplete(fx.db().customSelect("SELECT * FROM product_ingredients")).size(), 1u);
}

TEST_F(ProductMutationsTest, ANewProductWhoseRecipeFailsIsTakenBackSoARetryMakesNoDuplicate) {
  // The line for A is valid and the one for "missing" is not, so the product and the good line
  // must both go. The error is not a refusal and is therefore published.
  EXPECT_EQ(refusalIn(failureOf(createProductProvider(form("Latte", {{"A", 1}, {"missing", 2}})))), std::nullopt);
  EXPECT_EQ(caught.size(), 1u);
  EXPECT_TRUE(products().empty()) << "no product without its recipe";
  EXPECT_TRUE(runUntilComplete(fx.db().productsDao().getAllProducts()).empty());

  // The same form without the bad line, with the same name and code: it must leave exactly one
  // product.
  run(createProductProvider(form("Latte", {{"A", 1}, {"B", 2}})));
  ASSERT_EQ(products().size(), 1u);
  EXPECT_EQ(recipe(products()[0].id), (std::map<std::string, double>{{"A", 1}, {"B", 2}}));
}

TEST_F(ProductMutationsTest, AnUpdateWhoseRecipeFailsLeavesTheProductAsItWas) {
  const std::string id = createOne({{"A", 2}, {"B", 1}});
  fx.interceptor->clear();
  // The new recipe would drop A and B and add C before or after failing on "missing"; the old
  // lines must be back whichever comes first.
  EXPECT_EQ(refusalIn(failureOf(updateProductProvider({id, form("Latte grande", {{"C", 1}, {"missing", 2}})}))),
            std::nullopt);
  EXPECT_EQ(products().at(0).name, "Latte") << "the product row was rolled back with its recipe";
  EXPECT_EQ(recipe(id), (std::map<std::string, double>{{"A", 2}, {"B", 1}}));
  EXPECT_TRUE(fx.interceptor->calls.empty()) << "nothing handed over";
  EXPECT_TRUE(refreshed.empty());
}

TEST_F(ProductMutationsTest, AnUpdateOfAProductDeletedMeanwhileIsRefusedAndChangesNothing) {
  // No product has this id. The update must not insert one, and a refusal does not count as a
  // caught error.
  EXPECT_EQ(refusalIn(failureOf(updateProductProvider({"nobody", form("Fantasma", {{"A", 1}})}))),
            Refusal(RefusalKind::productDeleted));
  EXPECT_TRUE(caught.empty());
  EXPECT_TRUE(products().empty());
  EXPECT_TRUE(fx.interceptor->calls.empty());
  EXPECT_TRUE(refreshed.empty());
}

TEST_F(ProductMutationsTest, ARefusalFromBelowPassesUnchangedAndUnpublished) {
  // The refusal carries an argument, so the comparison below also covers the details and not just
  // the kind.
  const Refusal noStock(RefusalKind::noStock, {std::string("Latte")});
  steered->onCreate = [noStock](Product) { return failedTask<CommandResult>(std::make_exception_ptr(noStock)); };
  EXPECT_EQ(refusalIn(failureOf(createProductProvider(form("Latte")))), noStock);
  EXPECT_TRUE(caught.empty());
  // The mutation leaves telling the user to its caller here, while deleteProductItem below does it
  // through notifyRefusal.
  EXPECT_TRUE(notified.empty());
}

TEST_F(ProductMutationsTest, DeletingAProductInACartIsRefusedAndToldOnce) {
  const std::string id = createOne();
  // The cart line is what makes the product count as in use.
  testing::putInCart(fx.db(), id);
  fx.interceptor->clear();
  std::optional<Refusal> refusal;
  try {
    runUntilComplete(deleteProductItem(*fx.container, id));
  } catch (const Refusal& e) {
    refusal = e;
  }
  EXPECT_EQ(refusal, Refusal(RefusalKind::productInCart));
  EXPECT_TRUE(refusal && refusal->isEntityInUse());
  // The refusal is both thrown to the caller and told through the hook, once, and does not appear
  // among the caught errors.
  EXPECT_EQ(notified, std::vector<Refusal>{Refusal(RefusalKind::productInCart)});
  EXPECT_TRUE(caught.empty());
  EXPECT_EQ(products().size(), 1u);
  EXPECT_TRUE(fx.interceptor->calls.empty());
}

TEST_F(ProductMutationsTest, DeletingAFreeProductHandsItsDeleteOver) {
  // The product has a recipe line, which, unlike a cart line, does not stand in the way of the
  // delete.
  const std::string id = createOne({{"A", 1}});
  fx.interceptor->clear();
  runUntilComplete(deleteProductItem(*fx.container, id));
  EXPECT_TRUE(products().empty());
  EXPECT_EQ(fx.interceptor->methods(), std::vector<std::string>{"delete product"});
  EXPECT_TRUE(notified.empty());
}

TEST_F(ProductMutationsTest, AMutationNobodyListensToRunsToItsEnd) {
  // Read once and left: the mutation holds itself until it is done.
  const auto mutation = createProductProvider(form("Latte", {{"A", 1}, {"B", 2}}));
  // A single read starts the mutation without subscribing to it, so nothing outside keeps it
  // alive.
  EXPECT_TRUE(fx.container->read(mutation).isLoading());
  // The provider is no longer built once the mutation has ended, which makes its disappearance the
  // sign that the writes are done.
  testing::runUntil([&] { return !fx.container->isBuilt(mutation); }, testing::kDefaultTimeout,
                    "the mutation to finish and go");
  ASSERT_EQ(products().size(), 1u);
  // Both lines are there, so the mutation was not dropped halfway, between the product and its
  // recipe.
  EXPECT_EQ(recipe(products()[0].id).size(), 2u);
}

}  // namespace
}  // namespace tarvex
