// SPDX-License-Identifier: MIT
// The ticket layout's providers over the settings of a real database file.
#include "presentation/settings/ticket_config_provider.h"

#include <gtest/gtest.h>

#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "repositories/settings/app_setting_repository_provider.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex::testing {
namespace {

using E = TicketElement;

// Checks that the ticket layout follows the stored setting and that edits made through the
// notifier reach both the provider's state and the database. Writes go through the settings
// repository and come back through the providers, so tests that change the stored text run the
// main loop until the expected layout appears. The tests subscribe to a provider first and hold
// the subscription for their whole length. Edits build on the current state, so the state has to
// settle before one is made.
class TicketConfigProviderTest : public ::testing::Test {
 protected:
  TicketConfigProviderTest()
      : database(std::make_shared<AppDatabase>(
            AppDatabase::Options{(folder.path() / "tickets.sqlite").string(), nullptr, false})),
        container(std::make_unique<ProviderContainer>(
            std::vector<Override>{databaseProvider.overrideWithValue(database)})) {}
  // Subscriptions are dropped while the container still exists, and the container before the
  // database is closed, so that nothing is still listening to a closed database.
  ~TicketConfigProviderTest() override {
    listening.clear();
    container.reset();
    runUntilComplete(database->close());
  }

  std::shared_ptr<AppSettingRepository> settings() { return container->read(appSettingRepositoryProvider); }
  /// The stored text, read after every write started before it (one worker, jobs in order).
  std::optional<std::string> stored() { return runUntilComplete(settings()->get("ticketConfig")); }

  // Waits until the provider shows the parsed layout. Without the wait, an edit made right after
  // this call could start from the older state.
  void store(const std::string& json) {
    runUntilComplete(settings()->set("ticketConfig", json));
    awaitState(TicketConfig::fromJson(json));
  }
  // Runs the main loop until the provider equals the expected layout, with that layout's text as
  // the message if the time runs out.
  void awaitState(const TicketConfig& expected) {
    runUntil([&] { return container->read(ticketConfigProvider) == expected; }, kDefaultTimeout, expected.toString());
  }
  std::shared_ptr<TicketConfigNotifier> editor() { return container->read(ticketConfigProvider.notifier()); }

  TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database;
  std::unique_ptr<ProviderContainer> container;
  std::vector<Subscription> listening;
};

TEST_F(TicketConfigProviderTest, TheCurrentLayoutFollowsTheStoredText) {
  listening.push_back(container->listen(currentTicketConfigProvider, [](const TicketConfig&) {}));
  // The main loop has not run since the subscription, so the stored text cannot have arrived and
  // the default stands in for it.
  EXPECT_EQ(container->read(currentTicketConfigProvider), TicketConfig());  // while loading
  const TicketConfig narrow = TicketConfig().copyWith({.paperWidth = TicketPaperWidth::w58});
  runUntilComplete(settings()->set("ticketConfig", narrow.toJson()));
  runUntil([&] { return container->read(currentTicketConfigProvider) == narrow; }, kDefaultTimeout, "the narrow roll");
  // The narrow roll is in place at this point, so falling back to the default is a visible change
  // and not just the starting state.
  runUntilComplete(settings()->set("ticketConfig", "{broken"));
  runUntil([&] { return container->read(currentTicketConfigProvider) == TicketConfig(); }, kDefaultTimeout,
           "the default for a damaged text");
}

TEST_F(TicketConfigProviderTest, EditsPublishAtOnceAndAreStored) {
  listening.push_back(container->listen(ticketConfigProvider, [](const TicketConfig&) {}));
  store("{}");
  struct Case {
    const char* name;
    std::function<void(TicketConfigNotifier&)> edit;
    std::function<TicketConfig(const TicketConfig&)> expected;
  };
  // Builds a full order from its first few elements by appending the rest in their standard
  // sequence, so a case names just the part that a drag changes.
  const auto order = [](std::initializer_list<E> first) {
    std::vector<E> all(first);
    for (E element : kTicketElements)
      if (std::find(all.begin(), all.end(), element) == all.end()) all.push_back(element);
    return all;
  };
  // The cases run in sequence on one notifier, and each expectation is computed from the layout
  // the previous case left behind. Reordering them changes what they test: "enable", for instance,
  // needs the logo disabled just before. In the forward drag the target index counts the positions
  // before the removal, so moving 0 to 3 puts the logo at index 2, behind the name and the
  // address.
  const Case cases[] = {
      {"forward drag", [](auto& n) { n.reorder(0, 3); },
       [&](const TicketConfig& c) {
         return c.copyWith({.order = order({E::businessName, E::businessAddress, E::logo})});
       }},
      {"backward drag",
       [](auto& n) {
         // Undoes the forward drag, so that index 3 is the business phone of the standard order.
         n.reset();
         n.reorder(3, 0);
       },
       [&](const TicketConfig&) {
         return TicketConfig().copyWith({.order = order({E::businessPhone, E::logo, E::businessName})});
       }},
      {"disable", [](auto& n) { n.setEnabled(E::logo, false); },
       [](const TicketConfig& c) { return c.copyWith({.disabled = std::vector<E>{E::logo}}); }},
      {"enable", [](auto& n) { n.setEnabled(E::logo, true); },
       [](const TicketConfig& c) { return c.copyWith({.disabled = std::vector<E>{}}); }},
      {"show a tax", [](auto& n) { n.setTaxVisible("iva", true); },
       [](const TicketConfig& c) { return c.copyWith({.visibleTaxIds = std::vector<std::string>{"iva"}}); }},
      {"hide it", [](auto& n) { n.setTaxVisible("iva", false); },
       [](const TicketConfig& c) { return c.copyWith({.visibleTaxIds = std::vector<std::string>{}}); }},
      {"roll", [](auto& n) { n.setPaperWidth(TicketPaperWidth::w58); },
       [](const TicketConfig& c) { return c.copyWith({.paperWidth = TicketPaperWidth::w58}); }},
      {"text kept as typed", [](auto& n) { n.setThankYouMessage("  ¡Gracias!  "); },
       [](const TicketConfig& c) { return c.copyWith({.thankYouMessage = "  ¡Gracias!  "}); }},
      {"reset", [](auto& n) { n.reset(); }, [](const TicketConfig&) { return TicketConfig(); }},
  };
  for (const Case& c : cases) {
    const TicketConfig before = container->read(ticketConfigProvider);
    const TicketConfig expected = c.expected(before);
    auto notifier = editor();
    c.edit(*notifier);
    // Checked before the main loop runs again: the edit must show without waiting for the
    // database.
    EXPECT_EQ(notifier->state(), expected) << c.name;  // at once
    EXPECT_EQ(stored(), expected.toJson()) << c.name;
    awaitState(expected);
  }
}

TEST_F(TicketConfigProviderTest, EditsThatCannotApplySaveNothingAndAnUnchangedOneStillSaves) {
  listening.push_back(container->listen(ticketConfigProvider, [](const TicketConfig&) {}));
  // This short text differs from the full one that a save writes. Finding it unchanged after the
  // three calls therefore proves that none of them saved, which comparing layouts could not show.
  store(R"({"disabled":["items"]})");
  editor()->setEnabled(E::taxes, true);
  editor()->setEnabled(E::taxes, false);
  editor()->setEnabled(E::items, false);
  EXPECT_EQ(stored(), R"({"disabled":["items"]})");

  editor()->setEnabled(E::items, true);  // a stored "items" can be turned back on
  // With "items" enabled again nothing differs from the default, and the save writes the complete
  // layout.
  EXPECT_EQ(stored(), TicketConfig().toJson());
  awaitState(TicketConfig());

  // The text "{}" reads as the default layout but is not its full form, so a save that changes no
  // value can still be seen in the stored text.
  store("{}");
  editor()->setPaperWidth(TicketPaperWidth::w80);  // no change, yet written in full
  EXPECT_EQ(stored(), TicketConfig().toJson());
}

}  // namespace
}  // namespace tarvex::testing
