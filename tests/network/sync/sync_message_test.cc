// SPDX-License-Identifier: MIT
#include "network/sync/sync_message.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace tarvex {
namespace {

// Holds the JSON form of SyncMessageV2 to fixed texts from both sides: what the factories write,
// and what fromJson and decode fill in, truncate or refuse. Factory results pass through
// kindFields, which strips what varies or is shared, so that they can be compared as text. Round
// trips then tie encode, decode, equality and hash together, and encode must match the dump of
// toJson byte for byte. The reading cases start from the small message of minimal and change at
// most one key each.
constexpr const char* kAllTypes =
    "hello, helloAck, authRequest, authResponse, snapshotRequest, snapshotChunk, snapshotEnd, deltaRequest, "
    "deltaResponse, command, commandResult, changeEvent, ping, pong, watchQueryRequest, queryUpdate, "
    "queryDeltaUpdate, unwatchQueryRequest, error, disconnect";

// The message's JSON without what every factory sets alike (id, timestamp,
// protocol version 3, isLastChunk false) and without null keys: what the
// kind itself fills.
std::string kindFields(const SyncMessageV2& message) {
  // This tree is the function's own, so erasing keys leaves the message untouched.
  Json json = message.toJson();
  EXPECT_EQ(json["protocolVersion"], 3);
  json.erase("id");
  json.erase("timestamp");
  json.erase("protocolVersion");
  // Only false is dropped. A true value stays in the text, so chunk 1 of 2 shows
  // "isLastChunk":true while chunk 0 of 2 shows no such key.
  if (json["isLastChunk"] == false) json.erase("isLastChunk");
  Json filled = Json::object();
  // Only the top level is filtered. A null inside the payload, such as clientName in hello, stays
  // and has to be in the expected text.
  for (const auto& [key, value] : json.items()) {
    if (!value.is_null()) filled[key] = value;
  }
  // The result is compared as text, so the order of the keys counts and 16.0 is told apart from
  // 16.
  return filled.dump();
}

// The price is a whole number written as a real one, so a writer that drops the ".0" is noticed.
Json rows() { return Json::parse(R"([{"id":"p1","price":16.0}])"); }

// Each text is compared whole, so a field that a factory fills without need fails just as a
// missing one does.
TEST(SyncMessageV2Test, FactoriesFillTheirKindsFieldsAndPayload) {
  struct Case {
    SyncMessageV2 message;
    const char* expected;
  };
  // The factories' arguments often come in another order than the JSON keys: authRequest takes the
  // password before the user name, and queryDeltaUpdate takes added, orderedIds, queryId, removed,
  // updated. The values differ within such a call so that swapped arguments show. Absent optionals
  // differ too: helloAck without a name has no payload at all, while hello keeps a null clientName
  // inside its payload.
  const Case cases[] = {
      {SyncMessageV2::hello("c1", std::nullopt, "d1", "es"),
       R"({"type":"hello","payload":{"clientId":"c1","clientName":null,"deviceId":"d1","locale":"es"}})"},
      {SyncMessageV2::helloAck("Caja 2", "conn_1"),
       R"({"type":"helloAck","connectionId":"conn_1","payload":{"assignedName":"Caja 2"}})"},
      {SyncMessageV2::helloAck(std::nullopt, "conn_1"), R"({"type":"helloAck","connectionId":"conn_1"})"},
      {SyncMessageV2::authRequest("secret", "ana"),
       R"({"type":"authRequest","payload":{"username":"ana","password":"secret"}})"},
      {SyncMessageV2::authResponse(false, "Credenciales inválidas"),
       R"({"type":"authResponse","payload":{"success":false,"token":null,"errorMessage":"Credenciales inválidas","user":null}})"},
      {SyncMessageV2::authResponse(true, std::nullopt, "tok", Json{{"id", "u1"}}),
       R"({"type":"authResponse","payload":{"success":true,"token":"tok","errorMessage":null,"user":{"id":"u1"}}})"},
      {SyncMessageV2::snapshotRequest(), R"({"type":"snapshotRequest"})"},
      {SyncMessageV2::snapshotChunk("products", rows(), 0, 2),
       R"({"type":"snapshotChunk","payload":{"rows":[{"id":"p1","price":16.0}]},"entityType":"products","chunkIndex":0,"totalChunks":2})"},
      {SyncMessageV2::snapshotChunk("sales", Json::array(), 1, 2),
       R"({"type":"snapshotChunk","payload":{"rows":[]},"entityType":"sales","chunkIndex":1,"totalChunks":2,"isLastChunk":true})"},
      {SyncMessageV2::snapshotEnd(41), R"({"type":"snapshotEnd","seq":41})"},
      {SyncMessageV2::deltaRequest(7), R"({"type":"deltaRequest","seq":7})"},
      {SyncMessageV2::deltaResponse(Json::array(), 7, false, 7),
       R"({"type":"deltaResponse","payload":{"fromSeq":7,"toSeq":7,"entries":[],"hasMore":false},"seq":7})"},
      {SyncMessageV2::changeEvent("update", rows()[0], "p1", "product", 42),
       R"({"type":"changeEvent","payload":{"commandType":"update","entityId":"p1","data":{"id":"p1","price":16.0}},"seq":42,"entityType":"product"})"},
      {SyncMessageV2::ping(), R"({"type":"ping"})"},
      {SyncMessageV2::pong(), R"({"type":"pong"})"},
      {SyncMessageV2::watchQueryRequest(Json{{"limit", 5}}, "q1", "productsList"),
       R"({"type":"watchQueryRequest","payload":{"queryId":"q1","queryType":"productsList","params":{"limit":5}}})"},
      {SyncMessageV2::watchQueryRequest(std::nullopt, "q1", "productsList"),
       R"({"type":"watchQueryRequest","payload":{"queryId":"q1","queryType":"productsList"}})"},
      {SyncMessageV2::queryUpdate("q1", rows()),
       R"({"type":"queryUpdate","payload":{"queryId":"q1","rows":[{"id":"p1","price":16.0}],"updateSeq":0}})"},
      {SyncMessageV2::queryDeltaUpdate(Json::array(), Json::array({"p1"}), "q1", Json::array({"p2"}), rows()),
       R"({"type":"queryDeltaUpdate","payload":{"queryId":"q1","added":[],"updated":[{"id":"p1","price":16.0}],"removed":["p2"],"updateSeq":0,"orderedIds":["p1"]}})"},
      {SyncMessageV2::unwatchQueryRequest("q1"), R"({"type":"unwatchQueryRequest","payload":{"queryId":"q1"}})"},
      {SyncMessageV2::error("Query failed", "q1"),
       R"({"type":"error","payload":{"queryId":"q1"},"errorMessage":"Query failed"})"},
      {SyncMessageV2::error("Bad frame"), R"({"type":"error","errorMessage":"Bad frame"})"},
      {SyncMessageV2::disconnect(), R"({"type":"disconnect"})"},
  };
  // The comparison does not stop at the first difference, so one run shows every kind whose text
  // changed.
  for (const Case& c : cases) EXPECT_EQ(kindFields(c.message), c.expected);

  // Commands and results travel in fields of their own instead of the payload. They are compared
  // as objects, and the payload has to stay unset.
  const Command command = Command::create(Json{{"name", "Café"}}, "product");
  const SyncMessageV2 commandMessage = SyncMessageV2::commandMessage(command);
  EXPECT_EQ(commandMessage.type, SyncMessageV2Type::command);
  EXPECT_EQ(commandMessage.command, command);
  EXPECT_FALSE(commandMessage.payload);
  const CommandResult result = CommandResult::ok(command.id, std::nullopt, "p1", 3);
  const SyncMessageV2 resultMessage = SyncMessageV2::commandResultMessage(result);
  EXPECT_EQ(resultMessage.type, SyncMessageV2Type::commandResult);
  EXPECT_EQ(resultMessage.commandResult, result);
  EXPECT_FALSE(resultMessage.payload);
}

// Unset fields are written as null and not left out, so a reader finds the same fourteen keys in
// every message.
TEST(SyncMessageV2Test, JsonHasAllFourteenKeysInOrderWithNulls) {
  const SyncMessageV2 ping = SyncMessageV2::ping();
  const Json json = ping.toJson();
  std::string keys;
  // A space follows each key, the last one too, which is why the expected text ends in one.
  for (const auto& [key, value] : json.items()) keys += key + " ";
  EXPECT_EQ(keys,
            "id type protocolVersion connectionId timestamp payload errorMessage command commandResult seq "
            "entityType chunkIndex totalChunks isLastChunk ");
  // The timestamp differs from run to run, so it is compared with the message's own and then
  // erased, together with the id, before the rest is compared as text.
  EXPECT_EQ(json["timestamp"], ping.timestamp.toIso8601());
  Json rest = json;
  rest.erase("id");
  rest.erase("timestamp");
  EXPECT_EQ(rest.dump(),
            R"({"type":"ping","protocolVersion":3,"connectionId":null,"payload":null,"errorMessage":null,)"
            R"("command":null,"commandResult":null,"seq":null,"entityType":null,"chunkIndex":null,)"
            R"("totalChunks":null,"isLastChunk":false})");
  EXPECT_EQ(ping.encode(), json.dump());
}

// The messages cover texts, row lists, sequence numbers, chunk numbers, and a nested command and
// result, so the reading of each of these is tried against its writing.
TEST(SyncMessageV2Test, EncodedMessagesReadBackEqual) {
  // The data has keys out of alphabetical order, a real number without a fraction and a null
  // inside a list: three things that a careless round trip would change.
  Command command = Command::update(Json::parse(R"({"zeta":1,"alpha":16.0,"list":[1,{"x":null}]})"), "p1", "product");
  // The 123456 microseconds past the second would come back as 123000 if the time were written
  // with milliseconds only.
  command.timestamp = DateTime::fromMicroseconds(1714557600123456);
  CommandResult failed = CommandResult::error(command.id, "");
  // The second argument makes this a UTC time, while the command's time above is a local one, so
  // both written forms are read back.
  failed.timestamp = DateTime::fromMicroseconds(1714557600000000, true);
  const SyncMessageV2 messages[] = {
      SyncMessageV2::hello("c1", "Caja", "d1", "es"),
      SyncMessageV2::helloAck("Caja 2", "conn_1"),
      SyncMessageV2::snapshotChunk("products", rows(), 2, 3),
      SyncMessageV2::deltaResponse(Json::parse(R"([{"id":8,"payload":null}])"), 7, true, 8),
      SyncMessageV2::commandMessage(command),
      SyncMessageV2::commandResultMessage(failed),
      SyncMessageV2::commandResultMessage(CommandResult::ok("cmd_1", Json{{"preSaleId", "s1"}}, "s1", 9)),
      SyncMessageV2::error("Bad frame", "q1"),
  };
  for (const SyncMessageV2& message : messages) {
    const SyncMessageV2 back = SyncMessageV2::decode(message.encode());
    EXPECT_EQ(back, message) << message.encode();
    EXPECT_EQ(back.hash(), message.hash());
    // Equality alone is not enough here, because 16 and 16.0 count as equal. Comparing the text
    // also catches a changed number form or key order.
    EXPECT_EQ(back.encode(), message.encode());
  }
  // Looks at the frame itself, since a ".0" lost in writing would be lost on both sides of the
  // comparison above.
  EXPECT_NE(SyncMessageV2::commandMessage(command).encode().find(R"("alpha":16.0)"), std::string::npos);
}

// The frame is written without building the message's tree: it must stay the
// tree's own dump, byte for byte, whatever the fields hold.
TEST(SyncMessageV2Test, FrameIsTheDumpOfTheMessageTree) {
  // The raw literal leaves the escapes to the JSON parser, so the note holds real quotes, a line
  // break and a two-byte character that the writer must treat as the dump does.
  Command command = Command::update(Json::parse(R"({"note":"a \"b\"\n\u00e9","n":-3})"), "p1", "product");
  // Chunk 4 of 5 is the last one, so isLastChunk is true here. With the assignments below no field
  // is left null, while the ping in the list covers the null forms.
  SyncMessageV2 everything = SyncMessageV2::snapshotChunk("sales", rows(), 4, 5);
  everything.connectionId = "conn \"1\" \x7f";
  // The byte e9 followed by a space is not valid UTF-8, so this text needs a replacement as well
  // as escapes for the backslash and the tab.
  everything.errorMessage = "Caf\xe9 \\ \t";
  everything.command = command;
  everything.commandResult = CommandResult::ok("cmd_1", Json{{"k", 1.5}}, "s1", 9);
  everything.seq = -12;
  // The text "q\xff" "1" is split because a hex escape takes in every hex digit after it, and
  // \xff1 would not fit a char. The cake sign at the end of the name is valid UTF-8 and must pass
  // whole right after a broken byte.
  const SyncMessageV2 messages[] = {
      SyncMessageV2::ping(),
      everything,
      SyncMessageV2::queryUpdate("q\xff" "1", Json::array({Json{{"name", "Caf\xe9 \xf0\x9f\x8d\xb0"}}})),
      SyncMessageV2::authResponse(true, std::nullopt, "t", Json::object()),
  };
  for (const SyncMessageV2& message : messages) {
    // The arguments ask for compact text without ASCII escapes and with broken UTF-8 replaced.
    // With the default handler dump would throw on these messages.
    EXPECT_EQ(message.encode(), message.toJson().dump(-1, ' ', false, Json::error_handler_t::replace));
  }
}

// encodeChangeEvent gets the data as finished JSON text, and its frame must equal that of a
// message built from the parsed value.
TEST(SyncMessageV2Test, ChangeEventFromDataTextIsTheChangeEventsFrame) {
  const Json data[] = {Json::object(), Json::parse(R"({"id":"s\"1","total":46.4,"items":[1,null,{"x":"\u00f1"}]})"),
                       Json{{"name", "Caf\xe9"}}};
  for (const Json& value : data) {
    // The text has to be dumped with the settings that encode is held to, or the frames would
    // differ in the data alone.
    const std::string dataText = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    const DateTime sentAt = DateTime::parse("2024-05-01T10:00:00.250");
    const std::string frame =
        SyncMessageV2::encodeChangeEvent("custom", dataText, "id \"\xe9", "sale", 41, sentAt.toIso8601());
    SyncMessageV2 expected = SyncMessageV2::changeEvent("custom", value, "id \"\xe9", "sale", 41);
    // The frame gets an id of its own that the caller does not pass in. It is read back and copied
    // over, so that everything else can be compared byte for byte.
    expected.id = SyncMessageV2::decode(frame).id;
    expected.timestamp = sentAt;
    EXPECT_EQ(frame, expected.encode());
  }
}

TEST(SyncMessageV2Test, ReadingTakesTheCommandAsTheCopyingReadingDoes) {
  const Command command =
      Command::custom("checkout", "sale", Json::parse(R"({"items":[{"productId":"p1","quantity":2}],"total":4.5})"));
  const Json message = SyncMessageV2::commandMessage(command).toJson();
  // The moved-from reading gets its own copy. The order in which the two arguments below are
  // evaluated is not fixed, so both must not share one object.
  Json taken = message;
  EXPECT_EQ(SyncMessageV2::fromJson(std::move(taken)), SyncMessageV2::fromJson(message));
  // A command's data that is not an object fails in both the same way.
  Json broken = message;
  // The message stays well formed up to this point, so the data is the only cause of the failure.
  broken["command"]["data"] = Json::array({1});
  std::string copied, moved;
  try { SyncMessageV2::fromJson(broken); } catch (const std::invalid_argument& e) { copied = e.what(); }
  // Json(broken) is a temporary, which picks the moving reading, while the line above passes a
  // named object.
  try { SyncMessageV2::fromJson(Json(broken)); } catch (const std::invalid_argument& e) { moved = e.what(); }
  // Without this check two readings that both succeed would leave two empty texts and pass as
  // equal.
  EXPECT_FALSE(copied.empty());
  EXPECT_EQ(moved, copied);
}

TEST(SyncMessageV2Test, TextThatIsNotUtf8IsSentReplaced) {
  const SyncMessageV2 message = SyncMessageV2::queryUpdate("q1", Json::array({Json{{"name", "Caf\xe9"}}}));
  std::string frame;
  ASSERT_NO_THROW(frame = message.encode());
  // The bytes ef bf bd are U+FFFD, the replacement character, which stands here for the single
  // byte e9.
  EXPECT_NE(frame.find("Caf\xef\xbf\xbd"), std::string::npos) << frame;
  EXPECT_NO_THROW(SyncMessageV2::decode(frame));
}

// Holds just the three keys a message cannot do without. Each of them is dropped in turn in the
// malformed cases below.
Json minimal() { return Json::parse(R"({"id":"msg_1","type":"ping","timestamp":"2024-05-01T10:00:00.000"})"); }

TEST(SyncMessageV2Test, ReadingFillsDefaultsAndTruncatesNumbers) {
  struct Case {
    const char* name;
    // Null leaves the minimal message as it is. A key with a nullptr value writes a JSON null
    // instead, so absent and null are tried apart.
    const char* key;
    Json value;
    std::function<void(const SyncMessageV2&)> check;
  };
  // Real numbers are cut toward zero, not rounded or floored: 12.9 gives 12, and -12.9 gives -12
  // where flooring would give -13.
  const Case cases[] = {
      {"no protocolVersion", nullptr, nullptr, [](auto& m) { EXPECT_EQ(m.protocolVersion, 3); }},
      {"null protocolVersion", "protocolVersion", nullptr, [](auto& m) { EXPECT_EQ(m.protocolVersion, 3); }},
      {"real protocolVersion", "protocolVersion", 2.7, [](auto& m) { EXPECT_EQ(m.protocolVersion, 2); }},
      {"seq 12.0", "seq", 12.0, [](auto& m) { EXPECT_EQ(m.seq, 12); }},
      {"seq 12.9", "seq", 12.9, [](auto& m) { EXPECT_EQ(m.seq, 12); }},
      {"seq -12.9", "seq", -12.9, [](auto& m) { EXPECT_EQ(m.seq, -12); }},
      {"chunkIndex 1.5", "chunkIndex", 1.5, [](auto& m) { EXPECT_EQ(m.chunkIndex, 1); }},
      {"no isLastChunk", nullptr, nullptr, [](auto& m) { EXPECT_FALSE(m.isLastChunk); }},
      {"null isLastChunk", "isLastChunk", nullptr, [](auto& m) { EXPECT_FALSE(m.isLastChunk); }},
      {"null command", "command", nullptr, [](auto& m) { EXPECT_FALSE(m.command); }},
      {"no command", nullptr, nullptr, [](auto& m) { EXPECT_FALSE(m.command); }},
      {"unknown key", "extra", Json::array({1}), [](auto& m) { EXPECT_EQ(m.id, "msg_1"); }},
      {"local timestamp", nullptr, nullptr,
       [](auto& m) { EXPECT_EQ(m.timestamp, DateTime::parse("2024-05-01T10:00:00.000")); }},
      {"timestamp with zone", "timestamp", "2024-05-01T10:00:00.000Z",
       [](auto& m) { EXPECT_EQ(m.timestamp, DateTime::fromSeconds(1714557600, true)); }},
      {"payload keeps key order", "payload", Json::parse(R"({"z":1,"a":2})"),
       [](auto& m) { EXPECT_EQ(m.payload->dump(), R"({"z":1,"a":2})"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json json = minimal();
    if (c.key) json[c.key] = c.value;
    c.check(SyncMessageV2::fromJson(json));
  }
}

TEST(SyncMessageV2Test, ReadingRejectsMalformedFrames) {
  // The message lists the supported names in a fixed order and is compared whole, so a new message
  // type has to be added to kAllTypes in the same place.
  const std::string unknownHello = std::string("`Hello` is not one of the supported values: ") + kAllTypes;
  struct Case {
    const char* key;
    Json value;      // discarded: remove the key
    std::string message;  // empty: any failure
  };
  // A discarded value marks a key to be removed. Null cannot serve as the mark because a null type
  // is a case of its own.
  const Json drop(Json::value_t::discarded);
  // Numbers that do not fit are refused, not wrapped: 4294967296.0 is 2 to the power of 32 and
  // would become 0 in 32 bits, and 1e300 is beyond 64 bits.
  const Case cases[] = {
      {"type", drop, std::string("A value must be provided. Supported values: ") + kAllTypes},
      {"type", nullptr, std::string("A value must be provided. Supported values: ") + kAllTypes},
      {"type", "Hello", unknownHello},
      {"type", "PING", std::string("`PING` is not one of the supported values: ") + kAllTypes},
      {"type", 5, std::string("`5` is not one of the supported values: ") + kAllTypes},
      {"id", drop, {}},
      {"id", 1, {}},
      {"timestamp", drop, {}},
      {"timestamp", "yesterday", {}},
      {"timestamp", 1714557600000, {}},
      {"payload", Json::array(), {}},
      {"payload", "text", {}},
      {"seq", "12", {}},
      {"seq", 1e300, {}},
      {"chunkIndex", 4294967296.0, {}},
      {"isLastChunk", "true", {}},
      {"protocolVersion", "3", {}},
      {"connectionId", 7, {}},
      {"command", Json::array(), {}},
      {"command", Json::parse(R"({"id":"c","type":"Create","entityType":"product","timestamp":"2024-05-01T10:00:00"})"),
       "`Create` is not one of the supported values: create, update, delete, custom"},
      {"commandResult", Json::parse(R"({"commandId":"c","timestamp":"2024-05-01T10:00:00"})"), {}},
  };
  for (const Case& c : cases) {
    Json json = minimal();
    // This has to be asked before assigning, since a discarded value is a mark for this loop and
    // not JSON content.
    if (c.value.is_discarded()) json.erase(c.key);
    else json[c.key] = c.value;
    SCOPED_TRACE(json.dump());
    try {
      SyncMessageV2::fromJson(json);
      ADD_FAILURE() << "read without failing";
    } catch (const std::invalid_argument& failure) {
      if (!c.message.empty()) {
        EXPECT_EQ(failure.what(), c.message);
      }
    }
  }
}

TEST(SyncMessageV2Test, DecodingRejectsTextThatIsNoMessageObject) {
  // A thousand open brackets count as nesting in the first text but are plain characters inside a
  // string in the second, which must still be read.
  const std::string deep = std::string(1000, '[') + std::string(1000, ']');
  const std::string bracketsInText = R"({"id":"msg_1","type":"ping","timestamp":"2024-05-01T10:00:00","errorMessage":")" +
                                     std::string(1000, '[') + R"("})";
  // The list and the quoted word are valid JSON, so they show that decode also asks for an object
  // at the top.
  for (const std::string& text : {std::string("not json"), std::string("[]"), std::string("\"ping\""),
                                  std::string(R"({"id":"msg_1")"), deep}) {
    EXPECT_THROW(SyncMessageV2::decode(text), std::invalid_argument) << text.substr(0, 40);
  }
  EXPECT_EQ(SyncMessageV2::decode(bracketsInText).errorMessage, std::string(1000, '['));
}

TEST(SyncMessageV2Test, PrintedFormNamesEveryField) {
  SyncMessageV2 message = SyncMessageV2::helloAck("Caja 2", "conn_1");
  // The id and the time vary from run to run and are set to fixed values so that the printed form
  // can be compared whole.
  message.id = "msg_1_abcdefgh";
  message.timestamp = DateTime::parse("2024-05-01T10:00:00.000");
  EXPECT_EQ(message.toString(),
            "SyncMessageV2(id: msg_1_abcdefgh, type: SyncMessageV2Type.helloAck, protocolVersion: 3, "
            "connectionId: conn_1, timestamp: 2024-05-01 10:00:00.000, payload: {assignedName: Caja 2}, "
            "errorMessage: null, command: null, commandResult: null, seq: null, entityType: null, "
            "chunkIndex: null, totalChunks: null, isLastChunk: false)");
}

TEST(SyncMessageV2Test, EqualityAndHashLookIntoThePayload) {
  SyncMessageV2 a = SyncMessageV2::queryUpdate("q1", Json::parse(R"([{"price":16}])"));
  // Copying keeps the id and the timestamp alike, so the payload alone decides the comparisons
  // below.
  SyncMessageV2 b = a;
  b.payload = Json::parse(R"({"queryId":"q1","rows":[{"price":16.0}],"updateSeq":0})");
  EXPECT_EQ(a, b);
  // Equal messages must have equal hashes, so the hash may not depend on whether 16 was written as
  // 16 or 16.0.
  EXPECT_EQ(a.hash(), b.hash());
  b.payload = Json::parse(R"({"queryId":"q1","rows":[{"price":17}],"updateSeq":0})");
  EXPECT_NE(a, b);
  // Different messages may share a hash in general. This pair shows that the payload's values go
  // into it.
  EXPECT_NE(a.hash(), b.hash());
}

TEST(SyncMessageV2Test, MessageIdsHaveTheirForm) {
  const std::regex form("msg_[0-9]+_[a-z0-9]{8}");
  // The clock is read before and after both ids are made, so their milliseconds must lie between
  // the two readings, ends included.
  const std::int64_t before = DateTime::now().millisecondsSinceEpoch();
  const std::string first = generateMessageId();
  const std::string second = SyncMessageV2::ping().id;
  const std::int64_t after = DateTime::now().millisecondsSinceEpoch();
  for (const std::string& id : {first, second}) {
    ASSERT_TRUE(std::regex_match(id, form)) << id;
    // Takes the digits between "msg_" and the last underscore: in msg_1714557600000_abcdefgh that
    // underscore is at 17, and 17 - 4 gives the 13 digits.
    const std::int64_t millis = std::stoll(id.substr(4, id.rfind('_') - 4));
    EXPECT_GE(millis, before);
    EXPECT_LE(millis, after);
  }
  // Both ids may be made within the same millisecond, so the random-looking ending has to tell
  // them apart.
  EXPECT_NE(first.substr(first.rfind('_')), second.substr(second.rfind('_')));
}

}  // namespace
}  // namespace tarvex
