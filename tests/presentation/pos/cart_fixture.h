// SPDX-License-Identifier: MIT
#pragma once
// A terminal in local mode on its own database file: the cart's state holder
// over the local repositories, an interceptor that records (and can refuse)
// the cart hand-overs, the kitchen-order service over the local
// kitchen-orders repository, and the messages the user is shown.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/l10n/app_exception.h"
#include "core/values/format_real.h"
#include "data/enums/enum_support.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/daos/audit_logs_dao.h"
#include "data/daos/comandas_dao.h"
#include "data/daos/products_dao.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/tables/areas.h"
#include "data/tables/products.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"
#include "network/sync/sync_interceptor.h"
#include "presentation/comandas/kitchen_order_service.h"
#include "presentation/notifications/notification_notifier.h"
#include "presentation/pos/cart_providers.h"
#include "repositories/comandas/comanda_service.h"
#include "repositories/comandas/comandas_repository_provider.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex::testing {

/// Records what the cart's writes stored as short texts; `failInstanceCreate`
/// makes every created cart fail its write, as a lost server would.
class CartRecordingInterceptor final : public SyncInterceptor {
 public:
  using SyncInterceptor::SyncInterceptor;

  std::vector<std::string> calls;
  std::vector<std::string> kitchenCalls;
  std::vector<std::string> saleCalls;
  bool failInstanceCreate = false;
  bool failSale = false;

 protected:
  void recordInside(DatabaseSession&, const StoredChanges& changes) override {
    for (const StoredChange& change : changes) record(change);
  }

 private:
  static std::string textOr(const Json& row, const char* key, const char* none = "none") {
    const auto found = row.find(key);
    return found == row.end() || found->is_null() ? none : found->get<std::string>();
  }

  void record(const StoredChange& change) {
    const std::string kind = std::string(nameOf(change.kind)) + " " + change.entityType;
    const Json row = change.row.value_or(Json::object());
    const std::string& id = change.entityId;
    if (kind == "create cartInstance") {
      calls.push_back("create " + id + (row.value("isActive", false) ? " active" : " inactive"));
      if (failInstanceCreate) throw std::runtime_error("server gone");
    } else if (kind == "update cartInstance") {
      std::string text = "update " + id;
      if (row.contains("isActive")) text += row["isActive"].get<bool>() ? " active" : " inactive";
      if (row.contains("discountType")) text += " discount " + textOr(row, "discountType");
      if (row.contains("selectedCustomerId")) text += " customer " + textOr(row, "selectedCustomerId");
      calls.push_back(text);
    } else if (kind == "delete cartInstance") {
      calls.push_back("delete " + id);
    } else if (kind == "update cartItem") {
      calls.push_back("line " + row["productId"].get<std::string>() + " x" + std::to_string(row["quantity"].get<std::int64_t>()));
    } else if (kind == "create comanda") {
      kitchenCalls.push_back("comanda create " + row["status"].get<std::string>());
    } else if (kind == "create comandaItem") {
      kitchenCalls.back() += " " + row["productId"].get<std::string>() + " x" + std::to_string(row["quantity"].get<std::int64_t>());
    } else if (kind == "update comanda" && row.contains("cancellationReason")) {
      kitchenCalls.push_back("comanda cancel " + id + " " + textOr(row, "cancellationReason"));
    } else if (kind == "update comanda" && row.contains("status")) {
      std::string text = "comanda status " + id + " " + row["status"].get<std::string>();
      if (row.contains("dependsOnProductId")) text += " after " + textOr(row, "dependsOnProductId");
      kitchenCalls.push_back(text);
    } else if (kind == "update comandaItem") {
      kitchenCalls.push_back("comanda notes " + row["comandaId"].get<std::string>() + " " +
                             row["productId"].get<std::string>() + " " + textOr(row, "notes"));
    } else if (kind == "create preSale") {
      saleCalls.push_back("pre-sale create " + id);
    } else if (kind == "update preSale") {
      saleCalls.push_back("pre-sale paid " + id + " " + textOr(row, "saleId"));
    } else if (kind == "update workingTurn" && row.contains("accumulatedSales")) {
      saleCalls.push_back("turn " + id + " " + formatReal(row["accumulatedSales"].get<double>()) + " " +
                          formatReal(row["taxAmount"].get<double>()));
    } else if (kind == "create sale") {
      saleCalls.push_back("sale " + id + " " + formatReal(row["total"].get<double>()));
      if (failSale) throw std::runtime_error("server gone");
    }
  }
};

/// The units of `productId` in the cart's active instance, over all its lines.
inline double activeQuantityOf(const CartNotifier& cart, const std::string& productId) {
  double quantity = 0;
  for (const auto& line : cart.state().cart->activeInstance().items)
    if (line.product.id == productId) quantity += line.quantity;
  return quantity;
}

class CartFixture {
 public:
  /// `databaseFile`: where the terminal's database lives (a small file
  /// system); none: in the fixture's own folder.
  explicit CartFixture(bool withComandaService = true, std::vector<Override> extra = {},
                       std::optional<std::filesystem::path> databaseFile = std::nullopt) {
    if (databaseFile) {
      database = std::make_shared<AppDatabase>(AppDatabase::Options{databaseFile->string(), nullptr, false});
    }
    setDefaultLocaleName("en");
    interceptor = std::make_shared<CartRecordingInterceptor>([this]() -> std::optional<UserRole> {
      if (!container) return std::nullopt;
      const std::optional<UserViewModel> user = container->read(authProvider);
      return user ? std::optional<UserRole>(user->role) : std::nullopt;
    });
    // The first override of a provider wins: the test's own come first.
    std::vector<Override> overrides = std::move(extra);
    overrides.push_back(databaseProvider.overrideWithValue(database));
    overrides.push_back(syncInterceptorProvider.overrideWithValue(interceptor));
    if (withComandaService) overrides.push_back(kitchenOrderServiceOverride());
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    raw = container.get();
    messagesHeard = container->listen(notificationProvider, [this](const std::optional<AppNotification>& shown) {
      if (shown) messages.push_back(shown->exception.message());
    });
    runUntilComplete(database->users().insert(UsersCompanion::insert("ana", "secret", {.id = std::string("ana"),
                                                                                        .role = UserRole::admin})));
    runUntilComplete(
        database->users().insert(UsersCompanion::insert("leo", "secret", {.id = std::string("leo"), .role = UserRole::waiter})));
    runUntilComplete(database->workingTurns().insert(
        WorkingTurnsCompanion::insert("ana", DateTime::now(), 0.0, {.id = std::string("turn")})));
    runUntilComplete(database->areas().insert(AreasCompanion::insert("Cocina", {.id = std::string("kitchen")})));
  }
  ~CartFixture() {
    held.cancel();
    messagesHeard.cancel();
    container.reset();
    runUntilComplete(database->close());
    setDefaultLocaleName("es");
  }

  void addProduct(const std::string& id, double price, double stock) {
    runUntilComplete(database->products().insert(ProductsCompanion::insert(
        "Producto " + id, {.id = id, .unitaryPriceSell = price, .stock = stock, .areaId = std::string("kitchen")})));
  }
  ProductViewModel product(const std::string& id) {
    return ProductViewModel::fromProduct(*runUntilComplete(database->productsDao().getProductById(id)), std::nullopt,
                                         false);
  }
  double stockOf(const std::string& id) { return runUntilComplete(database->productsDao().getProductById(id))->stock; }

  void signIn(const std::string& id, UserRole role) {
    container->read(authProvider.notifier())->setSignedInUser(UserViewModel{.id = id, .name = id, .role = role});
  }
  /// Listens to the state holder, as the sales screen does, and waits for its first cart.
  std::shared_ptr<CartNotifier> openCart() {
    held = container->listen(cartProvider, [](const CartState&) {});
    std::shared_ptr<CartNotifier> cart = container->read(cartProvider.notifier());
    waitSettled(*cart);
    return cart;
  }
  /// Until no rebuild is under way.
  void waitSettled(CartNotifier& cart) {
    runUntil([&] { return !cart.state().isLoading && cart.state().hasValue(); }, kDefaultTimeout,
             "the cart did not settle");
  }
  /// Until the published cart satisfies `done` (a rebuild may come after an operation).
  template <class F>
  void waitFor(CartNotifier& cart, F done, const std::string& what) {
    runUntil([&] { return cart.state().hasValue() && !cart.state().isLoading && done(*cart.state().cart); },
             kDefaultTimeout, what);
  }
  std::vector<std::string> auditDetails() {
    std::vector<std::string> details;
    for (const AuditLog& log : runUntilComplete(database->auditLogsDao().getAllLogs())) {
      details.push_back(log.details.value_or(""));
    }
    return details;
  }
  /// A kitchen order of the line in the cart's pre-sale.
  std::string addComanda(const CartInstanceViewModel& instance, const CartItemViewModel& line, ComandaStatus status) {
    return runUntilComplete(database->comandasDao().createComanda(
        "kitchen", {ComandaItemInput{.cartItemId = line.id, .productId = line.product.id, .quantity = line.quantity}},
        *instance.preSaleId, status, "turn"));
  }
  ComandaStatus statusOf(const std::string& comandaId) {
    return runUntilComplete(database->comandasDao().getComandaById(comandaId))->status;
  }

  TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      AppDatabase::Options{(folder.path() / "my_database.sqlite").string(), nullptr, false});
  std::shared_ptr<CartRecordingInterceptor> interceptor;
  std::unique_ptr<ProviderContainer> container;
  ProviderContainer* raw = nullptr;
  std::vector<std::string> messages;
  Subscription messagesHeard;
  Subscription held;
};

}  // namespace tarvex::testing
