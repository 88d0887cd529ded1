// SPDX-License-Identifier: MIT
#include "engine/engine_view.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/engine_plugin_registry.h"
#include "engine/plugins/plugin_call.h"
#include "ui/support/engine_harness.h"
#include "ui/support/wait.h"

namespace tarvex::uitest {
namespace {

using Json = nlohmann::ordered_json;

TEST(EngineViewTest, PluginCallsAreAnsweredOnTheMainLoopAfterTheCallReturns) {
  EngineHarness engine;
  ASSERT_TRUE(engine.ready());
  PluginReply reply;
  callPlugin(engine.host(), "printing", "capabilities", "{}", &reply);
  EXPECT_EQ(reply.count, 0);
  ASSERT_TRUE(runMainLoopUntil([&] { return reply.count > 0; }));
  ASSERT_TRUE(reply.result);
  EXPECT_EQ(Json::parse(*reply.result), (Json{{"directPrint", true}, {"canListPrinters", true}}));
  EXPECT_EQ(reply.count, 1);
}

struct BadCall {
  const char* plugin;
  const char* method;
  const char* args;
  const char* code;
};

TEST(EngineViewTest, CallsThatCannotBeServedAnswerWithAnErrorCode) {
  EngineHarness engine;
  ASSERT_TRUE(engine.ready());
  const BadCall calls[] = {
      {"no_such_plugin", "launch", "{}", "no_plugin"},
      {"printing", "no_such_method", "{}", "no_method"},
      {"file_drop", "drop", "{}", "no_method"},
      {"printing", "printPdf", "not json", "bad_args"},
      {"url_launcher", "launch", "[\"https://example.org\"]", "bad_args"},
      {"url_launcher", "launch", "{\"url\": 7}", "bad_args"},
      {"url_launcher", "launch", "{\"url\": \"no scheme here\"}", "bad_args"},
      {"printing", "printPdf", "{\"printer\": \"p\", \"pdf\": \"aGVsbG8=\"}", "bad_args"},
  };
  std::vector<PluginReply> replies(std::size(calls));
  for (size_t i = 0; i < std::size(calls); ++i)
    callPlugin(engine.host(), calls[i].plugin, calls[i].method, calls[i].args, &replies[i]);
  ASSERT_TRUE(runMainLoopUntil([&] {
    for (auto& r : replies)
      if (r.count == 0) return false;
    return true;
  }));
  for (size_t i = 0; i < std::size(calls); ++i) {
    SCOPED_TRACE(std::string(calls[i].plugin) + "." + calls[i].method + " " + calls[i].args);
    EXPECT_EQ(replies[i].count, 1);
    EXPECT_FALSE(replies[i].result);
    EXPECT_EQ(replies[i].code, calls[i].code);
    EXPECT_FALSE(replies[i].message.empty());
  }
}

TEST(EngineViewTest, ACallStillOpenWhenTheViewGoesAwayIsAnsweredCancelledOnce) {
  EngineHarness engine;
  ASSERT_TRUE(engine.ready());
  // A plug-in that keeps its calls and never answers.
  static GPtrArray* kept = g_ptr_array_new_with_free_func(g_object_unref);
  EnginePluginRegistrar* registrar = engine_plugin_registry_get_registrar_for_plugin(
      ENGINE_PLUGIN_REGISTRY(engine.view()), "silent");
  engine_plugin_registrar_set_method_handler(
      registrar, +[](EngineMethodCall* call, gpointer) { g_ptr_array_add(kept, g_object_ref(call)); },
      nullptr, nullptr);
  g_object_unref(registrar);

  PluginReply reply;
  callPlugin(engine.host(), "silent", "wait", "{}", &reply);
  EXPECT_TRUE(runMainLoopUntil([] { return kept->len == 1; })) << "the call reached the plug-in";
  testing::drainPending();
  EXPECT_EQ(reply.count, 0);
  engine.destroy();
  EXPECT_EQ(reply.count, 1);
  EXPECT_EQ(reply.code, "cancelled");
  // A late answer from the plug-in goes nowhere.
  ASSERT_EQ(kept->len, 1u);
  EXPECT_FALSE(engine_method_call_respond(ENGINE_METHOD_CALL(g_ptr_array_index(kept, 0)), "1"));
  testing::drainPending();  // where a delivered answer would be posted
  EXPECT_EQ(reply.count, 1);
  g_ptr_array_set_size(kept, 0);
}

TEST(EngineViewTest, PluginEventsReachSubscribersUntilTheyUnsubscribe) {
  EngineHarness engine;
  ASSERT_TRUE(engine.ready());
  EnginePluginRegistrar* registrar = engine_plugin_registry_get_registrar_for_plugin(
      ENGINE_PLUGIN_REGISTRY(engine.view()), "ticker");
  std::vector<std::string> seen;
  TarvexAppHost* host = engine.host();
  unsigned id = host->subscribe(
      host, "ticker",
      +[](const char* event, const char* payload, void* data) {
        static_cast<std::vector<std::string>*>(data)->push_back(std::string(event) + " " + payload);
      },
      &seen);
  ASSERT_NE(id, 0u);
  engine_plugin_registrar_send_event(registrar, "tick", "{\"n\":1}");
  host->unsubscribe(host, id);
  engine_plugin_registrar_send_event(registrar, "tick", "{\"n\":2}");
  g_object_unref(registrar);
  EXPECT_EQ(seen, std::vector<std::string>{"tick {\"n\":1}"});
}

TEST(EngineViewTest, AnImageThatCannotStartIsReportedToTheStartFailedHandler) {
  gtk_init(nullptr, nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  EngineProject* project = engine_project_new_for_paths("/nonexistent/lib/libapp.so", "");
  EngineView* view = engine_view_new(project);
  g_object_unref(project);
  struct Seen {
    int failures = 0;
    int code = -1;
    int frames = 0;
  } seen;
  g_signal_connect(view, "start-failed", G_CALLBACK(+[](EngineView*, GError* error, Seen* s) -> gboolean {
                     ++s->failures;
                     s->code = error->code;
                     return TRUE;
                   }),
                   &seen);
  g_signal_connect_swapped(view, "image-ready", G_CALLBACK(+[](Seen* s) { ++s->frames; }), &seen);
  g_signal_connect_swapped(view, "first-frame", G_CALLBACK(+[](Seen* s) { ++s->frames; }), &seen);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_realize(GTK_WIDGET(view));
  EXPECT_TRUE(runMainLoopUntil([&] { return seen.failures > 0; }));
  testing::drainPending();
  EXPECT_EQ(seen.failures, 1);
  EXPECT_EQ(seen.code, ENGINE_ERROR_IMAGE_MISSING);
  EXPECT_EQ(seen.frames, 0);
  gtk_widget_destroy(window);
}

TEST(EngineViewTest, APlugInMethodThatThrowsAnswersFailedWithTheMessage) {
  EngineHarness engine;
  ASSERT_TRUE(engine.ready());
  g_autoptr(EnginePluginRegistrar) registrar =
      engine_plugin_registry_get_registrar_for_plugin(ENGINE_PLUGIN_REGISTRY(engine.view()), "faulty");
  engine_plugins::setMethodHandler(
      registrar,
      [](EngineMethodCall* call, gpointer) {
        if (g_strcmp0(engine_method_call_get_method(call), "throwOther") == 0) throw 7;
        throw std::runtime_error("the printer queue is corrupt");
      },
      nullptr, nullptr);
  PluginReply reply;
  PluginReply other;
  callPlugin(engine.host(), "faulty", "anything", "{}", &reply);
  callPlugin(engine.host(), "faulty", "throwOther", "{}", &other);
  ASSERT_TRUE(runMainLoopUntil([&] { return reply.count > 0 && other.count > 0; }));
  EXPECT_FALSE(reply.result);
  EXPECT_EQ(reply.code, "failed");
  EXPECT_EQ(reply.message, "the printer queue is corrupt");
  EXPECT_EQ(other.code, "failed");
  EXPECT_EQ(reply.count, 1);
  EXPECT_EQ(other.count, 1);
}

}  // namespace
}  // namespace tarvex::uitest
