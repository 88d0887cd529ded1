// SPDX-License-Identifier: MIT
#include "core/printing/plugin_print_service.h"

#include <glib.h>

#include "core/async/completion.h"
#include "core/platform/platform_errors.h"
#include "core/platform/plugin_channel.h"

namespace tarvex {
namespace {

using PrintJson = PluginChannel::Json;

// Carries print requests to the "printing" plugin as JSON and turns the answers back into C++
// values. Each request gives a copy of its Completer to the answer callback and then waits on the
// Completer's task. Both PDF methods build their arguments and share job() for sending. Missing or
// mistyped fields in an answer fall back to defaults, while a failed print call is raised as a
// PlatformError.
std::optional<std::string> printJsonText(const PrintJson& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Accepts JSON true and false alone: a 1 or the text "true" gives otherwise.
bool printJsonFlag(const PrintJson& object, const char* key, bool otherwise) {
  auto it = object.find(key);
  return it != object.end() && it->is_boolean() ? it->get<bool>() : otherwise;
}

// Makes the exception without throwing it, because the failure arrives in a callback and is passed
// on through Completer::fail().
std::exception_ptr printPluginFailure(const PluginError& error) {
  return std::make_exception_ptr(PlatformError("printing", error.code, error.message));
}

// Base64 writes four characters for every three bytes, so a 3000-byte document becomes 4000
// characters.
std::string printBase64(const std::vector<std::uint8_t>& bytes) {
  gchar* encoded = g_base64_encode(bytes.data(), bytes.size());
  std::string text(encoded);
  g_free(encoded);
  return text;
}

PrintJson printPageFormatJson(const PageFormat& format) {
  PrintJson json{{"width", format.width}};
  // An absent height is sent as an explicit null, so the key is present either way.
  json["height"] = format.height ? PrintJson(*format.height) : PrintJson(nullptr);
  return json;
}

PrintJobOutcome printJobOutcomeOf(const PrintJson& answer) {
  // An answer that is not an object gives a default outcome instead of an error.
  if (!answer.is_object()) return PrintJobOutcome{};
  return PrintJobOutcome{printJsonFlag(answer, "accepted", false), printJsonText(answer, "message")};
}

class PluginPrintService final : public PrintService {
 public:
  explicit PluginPrintService(TarvexAppHost* host) : channel_(host) {}

  Task<PrintCapabilities> capabilities() override {
    Completer<PrintCapabilities> done;
    channel_.call("printing", "capabilities", PrintJson::object(), [done](PluginAnswer answer) mutable {
      // A service that cannot be asked can do neither.
      if (!answer.ok() || !answer.result.is_object()) {
        done.complete(PrintCapabilities{});
        return;
      }
      done.complete(PrintCapabilities{printJsonFlag(answer.result, "directPrint", false),
                                      printJsonFlag(answer.result, "canListPrinters", false)});
    });
    co_return co_await done.task();
  }

  Task<std::vector<Printer>> listPrinters() override {
    Completer<std::vector<Printer>> done;
    channel_.call("printing", "listPrinters", PrintJson::object(), [done](PluginAnswer answer) mutable {
      if (!answer.ok()) {
        // A plugin that reports itself unavailable counts as having no printers. Other error codes
        // are raised to the caller.
        if (answer.error->code == "unavailable") {
          done.complete({});
        } else {
          done.fail(printPluginFailure(*answer.error));
        }
        return;
      }
      std::vector<Printer> printers;
      // A successful answer that is not an array also gives an empty list.
      if (answer.result.is_array()) {
        for (const PrintJson& entry : answer.result) {
          if (!entry.is_object()) continue;
          auto url = printJsonText(entry, "url");
          // printPdf() names its printer by URL, so an entry without one is left out and the rest
          // of the list is kept.
          if (!url || url->empty()) continue;
          Printer printer;
          printer.url = *url;
          printer.name = printJsonText(entry, "name").value_or(*url);
          printer.model = printJsonText(entry, "model");
          printer.location = printJsonText(entry, "location");
          printer.comment = printJsonText(entry, "comment");
          printer.isDefault = printJsonFlag(entry, "isDefault", false);
          // A printer counts as available unless the plugin says otherwise, whereas the default
          // mark above must be given explicitly.
          printer.available = printJsonFlag(entry, "available", true);
          printers.push_back(std::move(printer));
        }
      }
      done.complete(std::move(printers));
    });
    co_return co_await done.task();
  }

  Task<PrintJobOutcome> printPdf(std::string printerUrl, std::string jobName, std::vector<std::uint8_t> pdf,
                                 PageFormat format) override {
    PrintJson args{{"printer", printerUrl}, {"jobName", jobName}, {"pdf", printBase64(pdf)}};
    args["pageFormat"] = printPageFormatJson(format);
    auto sent = job("printPdf", std::move(args));
    co_return co_await std::move(sent);
  }

  Task<PrintJobOutcome> printWithDialog(std::string jobName, std::vector<std::uint8_t> pdf,
                                        PageFormat format) override {
    PrintJson args{{"jobName", jobName}, {"pdf", printBase64(pdf)}};
    args["pageFormat"] = printPageFormatJson(format);
    auto sent = job("printDialog", std::move(args));
    co_return co_await std::move(sent);
  }

 private:
  // Takes its arguments by value, so they live in the coroutine's own frame and not in the
  // caller's.
  Task<PrintJobOutcome> job(std::string method, PrintJson args) {
    Completer<PrintJobOutcome> done;
    channel_.call("printing", method, args, [done](PluginAnswer answer) mutable {
      if (answer.ok()) {
        // A refused job arrives here as an ordinary answer with accepted false. The failure branch
        // is for calls that did not succeed at all.
        done.complete(printJobOutcomeOf(answer.result));
      } else {
        done.fail(printPluginFailure(*answer.error));
      }
    });
    co_return co_await done.task();
  }

  PluginChannel channel_;
};

}  // namespace

std::shared_ptr<PrintService> pluginPrintService(TarvexAppHost* host) {
  return std::make_shared<PluginPrintService>(host);
}

}  // namespace tarvex
