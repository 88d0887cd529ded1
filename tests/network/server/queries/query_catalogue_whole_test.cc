// SPDX-License-Identifier: MIT
// The catalogue as a whole: every name is listed once with its re-run list,
// and every name answers a list on an empty database without parameters.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "network/server/queries/query_catalogue.h"
#include "network/server/server_database_fixture.h"

namespace tarvex {
namespace {

class QueryCatalogueWholeTest : public testing::ServerDatabaseTest {};

TEST_F(QueryCatalogueWholeTest, EveryQueryTypeHasItsDependenciesAndAnswersWithoutParameters) {
  std::set<std::string> names;
  for (const auto* area : query_catalogue::allAreas()) {
    for (const CatalogueQuery& query : *area) {
      EXPECT_FALSE(query.rerunOn.empty()) << query.names.front();
      for (std::string_view name : query.names) names.emplace(name);
    }
  }
  // The wire contract: 173 query types, generic ones included.
  EXPECT_EQ(names.size(), 173u);

  for (const std::string& name : names) {
    EXPECT_EQ(queryDependencies(name), query_catalogue::find(name)->rerunOn) << name;
    const Json rows = onWorker([name, now = serverNow](DatabaseSession& session) {
      return executeQueryDirect(session, name, Json::object(), now);
    });
    EXPECT_TRUE(rows.is_array()) << name;
  }
}

}  // namespace
}  // namespace tarvex
