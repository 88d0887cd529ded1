// SPDX-License-Identifier: MIT
#include "network/sync/command.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "core/l10n/refusal.h"
#include "network/sync/command_result.h"
#include "network/sync/operation.h"

namespace tarvex {
namespace {

// The JSON without the id and timestamp every factory sets.
std::string withoutStamp(Json json, const char* idKey = "id") {
  // The JSON was taken by value, so the caller's object keeps both keys and can still be checked
  // for them afterwards.
  json.erase(idKey);
  json.erase("timestamp");
  return json.dump();
}

// The dumped text is compared whole, so a moved key, a null left out or a price of 16.0 written as
// 16 would fail.
TEST(CommandTest, FactoriesWriteEveryKeyInOrder) {
  struct Case {
    Command command;
    const char* expected;
  };
  const Case cases[] = {
      {Command::create(Json::parse(R"({"name":"Café","price":16.0})"), "product"),
       R"({"type":"create","entityType":"product","entityId":null,"data":{"name":"Café","price":16.0},"customAction":null})"},
      {Command::update(Json{{"stock", 3}}, "p1", "product"),
       R"({"type":"update","entityType":"product","entityId":"p1","data":{"stock":3},"customAction":null})"},
      {Command::delete_("p1", "product"),
       R"({"type":"delete","entityType":"product","entityId":"p1","data":null,"customAction":null})"},
      {Command::delete_("s1", "sale", Json{{"reason", "Duplicada"}}),
       R"({"type":"delete","entityType":"sale","entityId":"s1","data":{"reason":"Duplicada"},"customAction":null})"},
      {Command::custom("checkout", "cart", Json{{"cartId", "c1"}}),
       R"({"type":"custom","entityType":"cart","entityId":null,"data":{"cartId":"c1"},"customAction":"checkout"})"},
      {Command::custom("close", "workingTurn", std::nullopt, "t1"),
       R"({"type":"custom","entityType":"workingTurn","entityId":"t1","data":null,"customAction":"close"})"},
  };
  // The id is "cmd_" and a lowercase version 4 UUID: its third group starts with 4 and its fourth
  // with 8, 9, a or b.
  const std::regex idForm("cmd_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  for (const Case& c : cases) {
    const Json json = c.command.toJson();
    EXPECT_EQ(withoutStamp(json), c.expected);
    // The compared text has lost id and timestamp, so their places, first and last, are checked
    // here.
    EXPECT_EQ(json.begin().key(), "id");
    EXPECT_EQ(json.back(), c.command.timestamp.toIso8601());
    EXPECT_TRUE(std::regex_match(c.command.id, idForm)) << c.command.id;
  }
  EXPECT_NE(cases[0].command.id, cases[1].command.id);
}

TEST(CommandTest, ReadsBackEqualToTheMicrosecond) {
  Command command = Command::custom("addItem", "cart", Json::parse(R"({"z":1,"a":[2.5,null]})"), "c1");
  // The final 456 lies below the millisecond. A written timestamp cut to milliseconds would read
  // back as 1714557600123000 and break the equality.
  command.timestamp = DateTime::fromMicroseconds(1714557600123456);
  const Command back = Command::fromJson(Json::parse(command.toJson().dump()));
  EXPECT_EQ(back, command);
  EXPECT_EQ(back.hash(), command.hash());
  EXPECT_EQ(back.timestamp.microsecondsSinceEpoch(), 1714557600123456);
  // z stays ahead of a, so the data keeps the order it was given through writing and reading
  // instead of being sorted.
  EXPECT_EQ(back.data->dump(), R"({"z":1,"a":[2.5,null]})");
}

// A missing type and a null one give the same message. The type is matched exactly: "Delete" fails
// for its capital, and "delete_", the enum member's C++ spelling, is no wire value.
TEST(CommandTest, ReadingRejectsMalformedCommands) {
  const std::string supported = "create, update, delete, custom";
  struct Case {
    const char* key;
    Json value;           // discarded: remove the key
    std::string message;  // empty: any failure
  };
  // Discarded serves as the marker for removing a key because null is itself a value under test
  // and must stay distinct from it.
  const Json drop(Json::value_t::discarded);
  const Case cases[] = {
      {"type", drop, "A value must be provided. Supported values: " + supported},
      {"type", nullptr, "A value must be provided. Supported values: " + supported},
      {"type", "Delete", "`Delete` is not one of the supported values: " + supported},
      {"type", "delete_", "`delete_` is not one of the supported values: " + supported},
      {"id", drop, {}},
      {"entityType", drop, {}},
      {"entityType", 3, {}},
      {"timestamp", drop, {}},
      {"timestamp", "2024-13-01T00:00:00", {}},
      {"entityId", 5, {}},
      {"customAction", false, {}},
      {"data", Json::array({1}), {}},
  };
  // Each case starts from this valid command and breaks one key, so a rejection can be put down to
  // that key.
  const Json valid = Command::delete_("p1", "product").toJson();
  for (const Case& c : cases) {
    Json json = valid;
    if (c.value.is_discarded()) json.erase(c.key);
    else json[c.key] = c.value;
    SCOPED_TRACE(json.dump());
    // std::invalid_argument is the one type caught. Another exception would leave the loop and
    // fail the test, with the later cases not run.
    try {
      Command::fromJson(json);
      ADD_FAILURE() << "read without failing";
    } catch (const std::invalid_argument& failure) {
      if (!c.message.empty()) {
        EXPECT_EQ(failure.what(), c.message);
      }
    }
  }
  // The wire says "delete" where the enum needs a trailing underscore, because delete is a C++
  // keyword.
  EXPECT_EQ(commandTypeFromWire("delete"), CommandType::delete_);
  // entityId, data and customAction are all missing from this command and it still reads, unlike
  // one that lacks id, type, entityType or timestamp.
  EXPECT_EQ(Command::fromJson(Json::parse(R"({"id":"c","type":"custom","entityType":"cart","timestamp":"2024-05-01T10:00:00"})")).data,
            std::nullopt);
}

TEST(CommandTest, PrintedForm) {
  Command command = Command::delete_("p1", "product", Json{{"reason", "Error"}});
  // The factory sets its own id and timestamp, so both are replaced with fixed values before the
  // text can be compared.
  command.id = "cmd_1";
  command.timestamp = DateTime::parse("2024-05-01T10:00:00.000");
  // The printed form differs from the wire: the data has no quotes, and the date has a space where
  // the JSON has a T.
  EXPECT_EQ(command.toString(),
            "Command(id: cmd_1, type: CommandType.delete, entityType: product, entityId: p1, "
            "data: {reason: Error}, customAction: null, timestamp: 2024-05-01 10:00:00.000)");
}

TEST(CommandResultTest, OkAndErrorWriteEveryKeyInOrder) {
  // A result is keyed by commandId instead of id, so that key is named for removal. The seq is the
  // last argument of ok but comes right after success in the JSON.
  EXPECT_EQ(withoutStamp(CommandResult::ok("cmd_1", Json{{"preSaleId", "s1"}}, "s1", 12).toJson(), "commandId"),
            R"({"success":true,"seq":12,"resultEntityId":"s1","resultData":{"preSaleId":"s1"},"errorMessage":null})");
  EXPECT_EQ(withoutStamp(CommandResult::ok("cmd_1").toJson(), "commandId"),
            R"({"success":true,"seq":null,"resultEntityId":null,"resultData":null,"errorMessage":null})");
  const CommandResult refused = CommandResult::error("cmd_2", "Stock insuficiente");
  const Json json = refused.toJson();
  EXPECT_EQ(json.begin().key(), "commandId");
  EXPECT_EQ(json["commandId"], "cmd_2");
  EXPECT_EQ(withoutStamp(json, "commandId"),
            R"({"success":false,"seq":null,"resultEntityId":null,"resultData":null,"errorMessage":"Stock insuficiente"})");
  EXPECT_EQ(json.back(), refused.timestamp.toIso8601());
}

TEST(CommandResultTest, ReadsBackAndTruncatesSeq) {
  CommandResult result = CommandResult::ok("cmd_1", Json{{"b", 1.0}, {"a", 2}}, "e1", 41);
  // One microsecond past a whole second, so a timestamp cut to milliseconds would not read back
  // equal.
  result.timestamp = DateTime::fromMicroseconds(1714557600000001);
  const CommandResult back = CommandResult::fromJson(Json::parse(result.toJson().dump()));
  EXPECT_EQ(back, result);
  EXPECT_EQ(back.hash(), result.hash());

  Json json = result.toJson();
  // A real number is accepted for seq and 7.0 reads as 7, while the text "7" is among the rejected
  // values below.
  json["seq"] = 7.0;
  EXPECT_EQ(CommandResult::fromJson(json).seq, 7);
  // seq and resultData may be absent, and a key the reader does not know is ignored without a
  // failure.
  json.erase("seq");
  json.erase("resultData");
  json["unknown"] = 1;
  EXPECT_EQ(CommandResult::fromJson(json).seq, std::nullopt);

  // Taken from result and not from json, whose keys were just erased, so each broken copy below
  // has one fault.
  const Json valid = result.toJson();
  const std::pair<const char*, Json> bad[] = {
      {"commandId", nullptr}, {"success", nullptr},      {"success", "true"}, {"timestamp", nullptr},
      {"timestamp", "now"},   {"seq", "7"},              {"resultData", Json::array()},
      {"errorMessage", 1},    {"resultEntityId", false},
  };
  for (const auto& [key, value] : bad) {
    Json broken = valid;
    broken[key] = value;
    EXPECT_THROW(CommandResult::fromJson(broken), std::invalid_argument) << broken.dump();
  }
}

TEST(CommandResultTest, ThrowIfFailedKeepsTheServersText) {
  EXPECT_NO_THROW(throwIfFailed(CommandResult::ok("cmd_1")));
  struct Case {
    CommandResult result;
    const char* message;
  };
  // error takes a text, so the message is cleared by hand to reach the case where a failed result
  // has none.
  CommandResult noMessage = CommandResult::error("cmd_1", "x");
  noMessage.errorMessage.reset();
  // An empty text is kept as it is; the Spanish fallback stands in when the message is absent, not
  // when it is empty.
  const Case cases[] = {
      {CommandResult::error("cmd_1", "Stock insuficiente"), "Stock insuficiente"},
      {CommandResult::error("cmd_1", ""), ""},
      {noMessage, "El servidor rechazó el comando"},
  };
  for (const Case& c : cases) {
    try {
      throwIfFailed(c.result);
      ADD_FAILURE() << "did not throw";
    } catch (const std::runtime_error& failure) {
      EXPECT_STREQ(failure.what(), c.message);
    }
  }
}

TEST(CommandResultTest, AStockShortageIsTheServersStockRefusalOrAnEarlierServersText) {
  // Puts the refusal under the "refusal" key of resultData and the text in errorMessage, so a case
  // can make the two disagree and show which one decides.
  const auto refused = [](const Refusal& refusal, std::string text) {
    CommandResult result = CommandResult::error("cmd_1", std::move(text));
    result.resultData = Json{{"refusal", refusal.toJson()}};
    return result;
  };
  // The refusal is written as raw JSON because its kind has no enum member to build it from.
  // Asking about it must give false and not throw.
  const auto unknownKind = [] {
    CommandResult result = CommandResult::error("cmd_1", "Exception: algo nuevo");
    result.resultData = Json{{"refusal", Json{{"kind", "somethingNew"}, {"arguments", Json::object()}}}};
    return result;
  };
  // noStock counts as a shortage in a failed result, so the expected false for this one comes from
  // its success flag.
  CommandResult succeeded = refused(Refusal(RefusalKind::noStock, {std::string("p1")}), "");
  succeeded.success = true;
  struct Case {
    const char* name;
    CommandResult result;
    bool shortage;
  };
  // A known refusal kind outweighs the text. "Bad state: Stock insuficiente para p1" is no
  // shortage beside saleNotFound, yet the same text without refusal data is one. The product and
  // ingredient rows show the reverse: their text says nothing of stock and the kind alone makes
  // them shortages.
  const Case cases[] = {
      {"a product short", refused(Refusal(RefusalKind::insufficientProductStock, {std::string("p1")}), "Exception: x"),
       true},
      {"an ingredient short",
       refused(Refusal(RefusalKind::insufficientIngredientStock, {std::string("i1")}), "Exception: x"), true},
      {"the checkout's re-check", refused(Refusal(RefusalKind::noStock, {std::string("p1")}), "Exception: x"), true},
      {"another refusal, whatever its text",
       refused(Refusal(RefusalKind::saleNotFound), "Bad state: Stock insuficiente para p1"), false},
      {"an earlier server's text", CommandResult::error("cmd_1", "Bad state: Stock insuficiente para p1"), true},
      {"another text", CommandResult::error("cmd_1", "Bad state: Motivo obligatorio"), false},
      {"a refusal this build does not know", unknownKind(), false},
      {"a success", succeeded, false},
  };
  for (const Case& c : cases) EXPECT_EQ(isStockShortage(c.result), c.shortage) << c.name;
}

TEST(CommandResultTest, PrintedForm) {
  CommandResult result = CommandResult::error("cmd_1", "No");
  // The id is given to error but the timestamp is not, so that is the one field to fix before
  // comparing the text.
  result.timestamp = DateTime::parse("2024-05-01T10:00:00.000");
  EXPECT_EQ(result.toString(),
            "CommandResult(commandId: cmd_1, success: false, seq: null, resultEntityId: null, resultData: null, "
            "errorMessage: No, timestamp: 2024-05-01 10:00:00.000)");
}

TEST(OperationTest, JsonAndPrintedFormInFieldOrder) {
  // make is given no version, origin or priority; the texts below show what they start as: 1, null
  // and 0.
  Operation operation = Operation::make(OperationType::delete_, "product", "p1", Json{{"reason", "x"}});
  operation.id = "1714557600000_3";
  operation.timestamp = DateTime::parse("2024-05-01T10:00:00.000");
  EXPECT_EQ(operation.toJson().dump(),
            R"({"id":"1714557600000_3","type":"delete","entityType":"product","entityId":"p1",)"
            R"("data":{"reason":"x"},"version":1,"timestamp":"2024-05-01T10:00:00.000","originClientId":null,)"
            R"("priority":0})");
  EXPECT_EQ(operation.toString(),
            "Operation(id: 1714557600000_3, type: OperationType.delete, entityType: product, entityId: p1, "
            "data: {reason: x}, version: 1, timestamp: 2024-05-01 10:00:00.000, originClientId: null, priority: 0)");
  // same gets a separately built but equal data object, so equal hashes show that the hash follows
  // the content. Clearing the data must then change the hash, and the JSON still writes the key,
  // as null.
  Operation same = operation;
  same.data = Json{{"reason", "x"}};
  EXPECT_EQ(same.hash(), operation.hash());
  same.data.reset();
  EXPECT_EQ(same.toJson()["data"], nullptr);
  EXPECT_NE(same.hash(), operation.hash());
}

}  // namespace
}  // namespace tarvex
