// SPDX-License-Identifier: MIT
#include "core/platform/plugin_channel.h"

#include <gtest/gtest.h>

#include <map>

#include "core/platform/platform_errors.h"
#include "engine/app_host.h"
#include "support/uncaught_errors.h"

namespace tarvex {
namespace {

// A host that records calls and lets the test answer them.
struct FakeHost {
  // One recorded call. The texts are copied, so they outlast the caller's buffers, and reply is
  // kept with its data pointer so that the test can answer later, in the order and with the
  // outcome it chooses.
  struct Call {
    std::string plugin, method, args;
    TarvexPluginReply reply;
    void* data;
  };
  struct Listener {
    std::string plugin;
    TarvexPluginEventHandler handler;
    void* data;
  };
  TarvexAppHost host{};
  std::vector<Call> calls;
  std::map<unsigned, Listener> listeners;
  unsigned nextId = 0;
  // Ends with a null pointer as a C argument vector does; argc is 2 and does not count it.
  std::vector<const char*> argv{"--table", "7", nullptr};

  FakeHost() {
    host.version = TARVEX_APP_HOST_VERSION;
    host.size = sizeof host;
    host.argc = 2;
    host.argv = argv.data();
    // Lets the callbacks below find this object again. They are plain C function pointers and
    // cannot capture it, and because the pointer is fixed here, a FakeHost must not be copied or
    // moved once built.
    host.engine = this;
    // Only records: no answer is given until the test calls the stored reply with a result, or
    // with an error code and message.
    host.call_plugin = [](TarvexAppHost* h, const char* plugin, const char* method, const char* args,
                          TarvexPluginReply reply, void* data) {
      self(h)->calls.push_back({plugin, method, args, reply, data});
    };
    host.subscribe = [](TarvexAppHost* h, const char* plugin, TarvexPluginEventHandler handler, void* data) {
      // Incremented before use, so ids start at 1 and 0 is never handed out.
      unsigned id = ++self(h)->nextId;
      self(h)->listeners[id] = {plugin, handler, data};
      return id;
    };
    host.unsubscribe = [](TarvexAppHost* h, unsigned id) { self(h)->listeners.erase(id); };
  }
  static FakeHost* self(TarvexAppHost* h) { return static_cast<FakeHost*>(h->engine); }
  void send(const char* plugin, const char* event, const char* payload) {
    // Walks a copy of the map, so a handler that subscribes or unsubscribes during the event
    // cannot invalidate the iteration.
    for (auto& [id, listener] : std::map(listeners))
      if (listener.plugin == plugin) listener.handler(event, payload, listener.data);
  }
};

TEST(PluginChannelTest, AnErrorAnswerNobodyWaitsForIsAPlatformError) {
  FakeHost fake;
  PluginChannel channel(&fake.host);
  std::vector<std::string> reported;
  // An exception_ptr cannot be inspected directly, so the handler rethrows it to read the code.
  PlatformErrorHandler previous = setPlatformErrorHandler([&](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const PlatformError& e) {
      reported.push_back(e.code());
    }
  });
  // The null callback means that nobody waits for the answer; success may then pass in silence,
  // but an error has to surface.
  channel.call("url_launcher", "launch", {{"url", "https://a.b"}}, nullptr);
  channel.call("url_launcher", "launch", {{"url", "https://c.d"}}, nullptr);
  // The first call succeeds and the second fails, so exactly one code is expected.
  fake.calls[0].reply("true", nullptr, nullptr, fake.calls[0].data);
  fake.calls[1].reply(nullptr, "unavailable", "no handler", fake.calls[1].data);
  // Put back while reported still exists, as the test's handler refers to it.
  setPlatformErrorHandler(std::move(previous));
  EXPECT_EQ(reported, std::vector<std::string>{"unavailable"});
}

TEST(PluginChannelTest, ACallSendsJsonArgumentsAndHandsBackTheParsedAnswerOrTheError) {
  FakeHost fake;
  PluginChannel channel(&fake.host);
  std::vector<PluginAnswer> answers;
  auto keep = [&](PluginAnswer answer) { answers.push_back(std::move(answer)); };
  channel.call("printing", "listPrinters", PluginChannel::Json::object(), keep);
  channel.call("url_launcher", "launch", {{"url", "mailto:a@b.c"}}, keep);
  channel.call("printing", "capabilities", PluginChannel::Json::object(), keep);
  ASSERT_EQ(fake.calls.size(), 3u);
  EXPECT_EQ(fake.calls[1].plugin, "url_launcher");
  EXPECT_EQ(fake.calls[1].method, "launch");
  // The arguments travel as compact JSON text, without spaces.
  EXPECT_EQ(fake.calls[1].args, R"({"url":"mailto:a@b.c"})");
  EXPECT_TRUE(answers.empty());

  fake.calls[0].reply(R"([{"url":"Receipts"}])", nullptr, nullptr, fake.calls[0].data);
  fake.calls[1].reply(nullptr, "unavailable", "no handler", fake.calls[1].data);
  // An answer that is not valid JSON must reach the callback as an error with the code failed, not
  // as an exception out of the reply.
  fake.calls[2].reply("{not json", nullptr, nullptr, fake.calls[2].data);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_TRUE(answers[0].ok());
  EXPECT_EQ(answers[0].result[0]["url"], "Receipts");
  EXPECT_EQ(answers[1].error, (PluginError{"unavailable", "no handler"}));
  // With an error the result stays null, so a caller has to check ok() before reading it.
  EXPECT_TRUE(answers[1].result.is_null());
  ASSERT_FALSE(answers[2].ok());
  EXPECT_EQ(answers[2].error->code, "failed");
}

TEST(PluginChannelTest, EventsReachAHandlerOnlyWhileItsSubscriptionLives) {
  FakeHost fake;
  PluginChannel channel(&fake.host);
  std::vector<std::string> seen;
  {
    auto subscription = channel.subscribe("file_drop", [&](const std::string& event, const PluginChannel::Json& payload) {
      seen.push_back(event + ":" + payload.value("paths", PluginChannel::Json::array()).dump());
    });
    // Ownership passes to moved. The single listener counted below shows that the move neither
    // dropped the subscription nor made a second one.
    auto moved = std::move(subscription);
    fake.send("file_drop", "dropped", R"({"paths":["/tmp/a.png"]})");
    fake.send("printing", "dropped", "{}");
    EXPECT_EQ(fake.listeners.size(), 1u);
  }
  EXPECT_TRUE(fake.listeners.empty());
  // Sent after the block has destroyed the subscription, so seen must still hold just the first
  // path.
  fake.send("file_drop", "dropped", R"({"paths":["/tmp/b.png"]})");
  EXPECT_EQ(seen, std::vector<std::string>{R"(dropped:["/tmp/a.png"])"});
}

TEST(PluginChannelTest, WhatTheImageThrowsInAReplyOrAnEventStaysOnItsSideOfTheHost) {
  // Collects the errors that would otherwise go unhandled, so the test can show that they are
  // reported and not swallowed.
  testing::UncaughtErrorLog uncaught;
  FakeHost fake;
  PluginChannel channel(&fake.host);
  channel.call("printing", "capabilities", PluginChannel::Json::object(),
               [](PluginAnswer) { throw std::runtime_error("reply fault"); });
  auto subscription = channel.subscribe("file_drop", [](const std::string& event, const PluginChannel::Json&) {
    throw std::runtime_error("event fault: " + event);
  });
  // The host calls these from C: they must return, whatever the image does.
  EXPECT_NO_THROW(fake.calls[0].reply("{}", nullptr, nullptr, fake.calls[0].data));
  EXPECT_NO_THROW(fake.send("file_drop", "entered", R"({"x":1,"y":2})"));
  // Both faults are logged in the order they were thrown, although neither got out to the host.
  EXPECT_EQ(uncaught.messages, (std::vector<std::string>{"reply fault", "event fault: entered"}));
}

TEST(PluginChannelTest, EntryPointArgumentsAndAMissingHost) {
  FakeHost fake;
  EXPECT_EQ(PluginChannel(&fake.host).entryPointArguments(), (std::vector<std::string>{"--table", "7"}));
  EXPECT_THROW(PluginChannel(nullptr), std::invalid_argument);
  // The same host was accepted a moment ago, so only the changed version can cause this refusal.
  fake.host.version = TARVEX_APP_HOST_VERSION + 1;
  EXPECT_THROW(PluginChannel(&fake.host), std::invalid_argument);
}

}  // namespace
}  // namespace tarvex
