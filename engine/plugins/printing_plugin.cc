// SPDX-License-Identifier: MIT
#include "engine/plugins/printing_plugin.h"

#include <glib/gstdio.h>
#include <gtk/gtkunixprint.h>

#include <cstring>
#include <optional>
#include <string>

#include "engine/plugins/cups_library.h"
#include "engine/plugins/plugin_call.h"

namespace {

using engine_plugins::CupsLibrary;
using Json = nlohmann::ordered_json;

// CUPS calls block; they run on a worker thread with their own connection,
// bounded by these timeouts so that a missing or stuck server never leaves a
// call without an answer.
constexpr int kConnectTimeoutMs = 3000;
// Applies to each wait for the server, not to a whole request, so a long exchange can take more
// time than this.
constexpr double kRequestTimeoutS = 20.0;
// Longer than one connect and one request timeout together (3 + 20 = 23 seconds), so a worker that
// runs into one of each still answers before the watchdog does.
constexpr guint kListWatchdogS = 30;

// CUPS calls this when a wait has run out; 0 gives the connection up, while 1 would go on waiting.
int stopOnTimeout(http_t*, void*) { return 0; }

// Opens a blocking connection, or gives NULL when none can be made in time. The caller owns it and
// must close it with httpClose.
http_t* connectToServer(const CupsLibrary& cups) {
  http_t* http = cups.httpConnect2(cups.cupsServer(), cups.ippPort(), nullptr, AF_UNSPEC, cups.cupsEncryption(),
                                   1, kConnectTimeoutMs, nullptr);
  if (http != nullptr) cups.httpSetTimeout(http, kRequestTimeoutS, stopOnTimeout, nullptr);
  return http;
}

std::string unreachableMessage(const CupsLibrary& cups) {
  return std::string("no print server (CUPS) answers at ") + cups.cupsServer();
}

// The CUPS library for a worker job; without one the task is answered
// "unavailable", as when no print server answers.
const CupsLibrary* cupsOrUnavailable(GTask* task) {
  std::string why;
  const CupsLibrary* cups = engine_plugins::cupsLibrary(why);
  if (cups == nullptr) g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, "%s", why.c_str());
  return cups;
}

Json optionOrNull(const CupsLibrary& cups, const cups_dest_t& dest, const char* name) {
  const char* value = cups.cupsGetOption(name, dest.num_options, dest.options);
  // An absent option and an empty one both become JSON null, so the image has a single case for an
  // unknown value.
  if (value == nullptr || *value == '\0') return nullptr;
  return value;
}

Json printerJson(const CupsLibrary& cups, const cups_dest_t& dest) {
  std::string url = dest.name;
  // An instance is a saved set of options for a printer. It is joined to the name with a slash,
  // which printPdf splits again.
  if (dest.instance != nullptr) url += std::string("/") + dest.instance;
  // When the printer has no such text, the url is shown as its name.
  Json name = optionOrNull(cups, dest, "printer-info");
  const char* state = cups.cupsGetOption("printer-state", dest.num_options, dest.options);
  const char* accepting = cups.cupsGetOption("printer-is-accepting-jobs", dest.num_options, dest.options);
  // State "5" means stopped in IPP. Only a definite no makes a printer unavailable: one that
  // reports neither option gives false for both tests and counts as available.
  bool stopped = state != nullptr && std::strcmp(state, "5") == 0;
  bool refusing = accepting != nullptr && std::strcmp(accepting, "false") == 0;
  return Json{{"url", url},
              {"name", name.is_null() ? Json(url) : name},
              {"model", optionOrNull(cups, dest, "printer-make-and-model")},
              {"location", optionOrNull(cups, dest, "printer-location")},
              {"comment", nullptr},
              {"isDefault", dest.is_default != 0},
              {"available", !stopped && !refusing}};
}

// --- worker jobs ------------------------------------------------------------------------

struct PrintJob {
  std::string printer;
  std::string instance;
  // A temporary file that belongs to the job and is deleted with it.
  std::string path;
  std::string jobName;
  // Empty when the call leaves the paper to the printer.
  std::string media;
};

// Destroy function of the task data: the file stays until the task is finished with it and is then
// removed, whether printing worked or not.
void deletePrintJob(gpointer data) {
  auto* job = static_cast<PrintJob*>(data);
  g_unlink(job->path.c_str());
  delete job;
}

// A worker job's failure, answered as "failed": the thread pool's C frames
// must not be unwound, and the task must still return.
template <class F>
void returnFailures(GTask* task, F&& body) noexcept {
  // A task may return only once, so in body nothing that can throw may follow its g_task_return
  // call.
  try {
    body();
  } catch (const std::exception& e) {
    g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_FAILED, "%s", e.what());
  } catch (...) {
    g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_FAILED, "the print job failed");
  }
}

void listPrintersThread(GTask* task, gpointer, gpointer, GCancellable*) {
  returnFailures(task, [&] {
    const CupsLibrary* cups = cupsOrUnavailable(task);
    if (cups == nullptr) return;
    Json printers = Json::array();
    http_t* http = connectToServer(*cups);
    // With no server to ask, the answer is an empty list, unlike printPdfOnWorker, which reports
    // the same case as an error.
    if (http != nullptr) {
      cups_dest_t* dests = nullptr;
      int count = cups->cupsGetDests2(http, &dests);
      // Building the JSON can throw, and nothing else would free the CUPS objects, so they are
      // released here before the exception goes on to returnFailures.
      try {
        for (int i = 0; i < count; ++i) printers.push_back(printerJson(*cups, dests[i]));
      } catch (...) {
        cups->cupsFreeDests(count, dests);
        cups->httpClose(http);
        throw;
      }
      cups->cupsFreeDests(count, dests);
      cups->httpClose(http);
    }
    std::string text = engine_plugins::jsonText(printers);
    // The copy belongs to the task until answerFromTask takes it. g_free is for a result that is
    // not taken, as after the watchdog has cancelled the task.
    g_task_return_pointer(task, g_strdup(text.c_str()), g_free);
  });
}

// Sends the file to one printer. A missing library or server is a task error, while an unknown
// printer or a rejected job is a normal answer with "accepted" false and a message.
void printPdfOnWorker(GTask* task, PrintJob* job) {
  const CupsLibrary* cups = cupsOrUnavailable(task);
  if (cups == nullptr) return;
  http_t* http = connectToServer(*cups);
  if (http == nullptr) {
    g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_NOT_CONNECTED, "%s",
                            unreachableMessage(*cups).c_str());
    return;
  }
  Json answer;
  // CUPS expects NULL, not an empty text, for a printer without an instance.
  cups_dest_t* dest = cups->cupsGetNamedDest(http, job->printer.c_str(),
                                             job->instance.empty() ? nullptr : job->instance.c_str());
  if (dest == nullptr) {
    answer = Json{{"accepted", false}, {"message", "no printer named \"" + job->printer + "\""}};
  } else {
    cups_option_t* options = nullptr;
    int count = 0;
    // cupsPrintFile2 uses just the options it is given, so the printer's saved ones are copied
    // first. cupsAddOption replaces an option of the same name, so the two set below win over
    // saved values.
    for (int i = 0; i < dest->num_options; ++i)
      count = cups->cupsAddOption(dest->options[i].name, dest->options[i].value, count, &options);
    if (!job->media.empty()) count = cups->cupsAddOption("media", job->media.c_str(), count, &options);
    // A fixed page: the printer gets the document as laid out.
    count = cups->cupsAddOption("print-scaling", "none", count, &options);
    int id = cups->cupsPrintFile2(http, dest->name, job->path.c_str(), job->jobName.c_str(), count, options);
    // The id is 0 on failure. The reason is read before the next CUPS call on this thread could
    // replace it.
    if (id > 0)
      answer = Json{{"accepted", true}, {"jobId", id}};
    else
      answer = Json{{"accepted", false}, {"message", cups->cupsLastErrorString()}};
    cups->cupsFreeOptions(count, options);
    cups->cupsFreeDests(1, dest);
  }
  cups->httpClose(http);
  std::string text = engine_plugins::jsonText(answer);
  g_task_return_pointer(task, g_strdup(text.c_str()), g_free);
}

void printPdfThread(GTask* task, gpointer, gpointer data, GCancellable*) {
  returnFailures(task, [&] { printPdfOnWorker(task, static_cast<PrintJob*>(data)); });
}

// Common end of both worker methods, run in the main context the task was created in. It owns one
// reference to the call, taken when the task was made, and releases it last.
void answerFromTask(GObject*, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<EngineMethodCall*>(data);
  g_autoptr(GError) error = nullptr;
  g_autofree gchar* json = static_cast<gchar*>(g_task_propagate_pointer(G_TASK(result), &error));
  if (json != nullptr) {
    engine_method_call_respond(call, json);
  } else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    engine_method_call_respond_error(call, "unavailable", "the print server did not answer in time");
  } else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_FAILED)) {
    engine_method_call_respond_error(call, "failed", error->message);
  } else {
    // Takes the remaining errors: no usable CUPS library and no connection to a server.
    engine_method_call_respond_error(call, "unavailable", error->message);
  }
  g_object_unref(call);
}

gboolean cancelOnTimeout(gpointer data) {
  // The timer is not removed when the list arrives early; cancelling a task that has already
  // returned changes nothing.
  g_cancellable_cancel(G_CANCELLABLE(data));
  return G_SOURCE_REMOVE;
}

// --- arguments ---------------------------------------------------------------------------

// The PDF of the call written to a temporary file (CUPS and the print dialog
// both print files); answers "bad_args" and gives nothing when it is not one.
std::optional<std::string> pdfFile(EngineMethodCall* call, const Json& args) {
  auto encoded = engine_plugins::textArg(call, args, "pdf");
  if (!encoded) return std::nullopt;
  gsize length = 0;
  g_autofree guchar* bytes = g_base64_decode(encoded->c_str(), &length);
  // The length is tested first, so that memcmp does not read past a shorter buffer. Only the
  // opening bytes are checked, not the rest of the document.
  if (bytes == nullptr || length < 5 || std::memcmp(bytes, "%PDF-", 5) != 0) {
    engine_method_call_respond_error(call, "bad_args", "the argument \"pdf\" is not a base64 PDF document");
    return std::nullopt;
  }
  g_autofree gchar* path = nullptr;
  g_autoptr(GError) error = nullptr;
  int fd = g_file_open_tmp("tarvex-print-XXXXXX.pdf", &path, &error);
  // Only the reserved file name is needed; g_file_set_contents opens the path itself.
  if (fd >= 0) close(fd);
  if (fd < 0 || !g_file_set_contents(path, reinterpret_cast<const gchar*>(bytes),
                                     static_cast<gssize>(length), &error)) {
    // The path is NULL when no file was created. Otherwise the file is removed here, as no job
    // will own it.
    if (path != nullptr) g_unlink(path);
    std::string message = std::string("the document could not be written for printing: ") + error->message;
    engine_method_call_respond_error(call, "failed", message.c_str());
    return std::nullopt;
  }
  // The caller now has to see to the file's removal; both callers hand it to a job that deletes
  // it.
  return std::string(path);
}

// Paper size in points. A missing height stands for paper of no fixed length, such as a roll.
struct PageFormat {
  double width = 0;
  std::optional<double> height;
};

// Absent or unreadable formats leave the paper to the printer.
std::optional<PageFormat> pageFormat(const Json& args) {
  auto it = args.find("pageFormat");
  if (it == args.end() || !it->is_object()) return std::nullopt;
  auto width = it->find("width");
  // A missing, non-numeric or non-positive width voids the whole format, while a bad height is
  // only dropped: width 226 with height 0 gives 226 and no height.
  if (width == it->end() || !width->is_number() || width->get<double>() <= 0) return std::nullopt;
  PageFormat format{width->get<double>(), std::nullopt};
  auto height = it->find("height");
  if (height != it->end() && height->is_number() && height->get<double>() > 0)
    format.height = height->get<double>();
  return format;
}

std::string jobNameOf(const Json& args) {
  auto it = args.find("jobName");
  // An absent, empty or non-text name gets the default instead of an error.
  return it != args.end() && it->is_string() && !it->get_ref<const std::string&>().empty()
             ? it->get<std::string>()
             : std::string("Tarvex POS");
}

// --- methods -----------------------------------------------------------------------------

void listPrinters(EngineMethodCall* call) {
  g_autoptr(GCancellable) cancellable = g_cancellable_new();
  g_autoptr(GTask) task = g_task_new(nullptr, cancellable, answerFromTask, g_object_ref(call));
  // Lets a cancel answer the call while the worker is still blocked in CUPS; what the worker
  // returns later is discarded. Without it the answer would wait for the thread to end.
  g_task_set_return_on_cancel(task, TRUE);
  // The timer has its own reference to the cancellable, because it can outlast both this method
  // and the task.
  g_timeout_add_seconds_full(G_PRIORITY_DEFAULT, kListWatchdogS, cancelOnTimeout,
                             g_object_ref(cancellable), g_object_unref);
  g_task_run_in_thread(task, listPrintersThread);
}

void printPdf(EngineMethodCall* call, const Json& args) {
  // Read before the document, so that a bad printer argument is answered before a temporary file
  // exists.
  auto url = engine_plugins::textArg(call, args, "printer");
  if (!url) return;
  auto path = pdfFile(call, args);
  if (!path) return;
  auto* job = new PrintJob{};
  auto slash = url->find('/');
  // Without a slash, find gives npos and substr takes the whole text. "office/duplex" gives the
  // printer "office" and the instance "duplex".
  job->printer = url->substr(0, slash);
  if (slash != std::string::npos) job->instance = url->substr(slash + 1);
  job->path = *path;
  job->jobName = jobNameOf(args);
  // Only a format with both sides names a medium: 226.77 by 600 becomes Custom.227x600. Without a
  // height the option is not set, and the printer's own paper setting applies.
  if (auto format = pageFormat(args); format && format->height) {
    g_autofree gchar* media = g_strdup_printf("Custom.%.0fx%.0f", format->width, *format->height);
    job->media = media;
  }
  // There is no cancellable and no watchdog here, unlike in listPrinters; the CUPS timeouts alone
  // bound the wait.
  g_autoptr(GTask) task = g_task_new(nullptr, nullptr, answerFromTask, g_object_ref(call));
  // From here on the task owns the job, and with it the temporary file.
  g_task_set_task_data(task, job, deletePrintJob);
  g_task_run_in_thread(task, printPdfThread);
}

// State of one print dialog, from its opening until finishDialogJob frees it. It holds a reference
// to the call and owns the file; a NULL page setup means the dialog's own is used.
struct DialogJob {
  EngineMethodCall* call;
  std::string path;
  std::string jobName;
  GtkPageSetup* pageSetup = nullptr;
};

// Answers the call (with `answer`, or "failed" when even that fails) and
// frees the job.
void finishDialogJob(DialogJob* job, const Json& answer) noexcept {
  // A throw while answering is caught inside answerFailures, so the cleanup below still runs. The
  // job is gone afterwards and callers must not touch it.
  engine_plugins::answerFailures(job->call, [&] { engine_plugins::respondJson(job->call, answer); });
  g_object_unref(job->call);
  g_unlink(job->path.c_str());
  g_clear_object(&job->pageSetup);
  delete job;
}

void failDialogJob(DialogJob* job, std::exception_ptr error) noexcept {
  // The error has to go first, because the first answer counts; finishDialogJob is then called for
  // its cleanup, and its null answer comes too late to matter.
  engine_plugins::respondFailure(job->call, error);
  finishDialogJob(job, Json());
}

void onDialogJobSent(GtkPrintJob*, gpointer data, const GError* error) {
  auto* job = static_cast<DialogJob*>(data);
  // The JSON is built before finishDialogJob is entered, and that function does not throw, so a
  // job seen by the catch block still exists.
  try {
    if (error == nullptr)
      finishDialogJob(job, Json{{"accepted", true}});
    else
      finishDialogJob(job, Json{{"accepted", false}, {"message", error->message}});
  } catch (...) {
    failDialogJob(job, std::current_exception());
  }
}

void respondToDialog(GtkDialog* dialog, gint response, DialogJob* job);

void onDialogResponse(GtkDialog* dialog, gint response, gpointer data) {
  auto* job = static_cast<DialogJob*>(data);
  try {
    respondToDialog(dialog, response, job);
  } catch (...) {
    // Every step that can throw comes after the dialog is destroyed.
    failDialogJob(job, std::current_exception());
  }
}

void respondToDialog(GtkDialog* dialog, gint response, DialogJob* job) {
  auto* unix = GTK_PRINT_UNIX_DIALOG(dialog);
  // Cancelling, closing the dialog and confirming without a printer all give NULL, answered as not
  // accepted and without a message.
  GtkPrinter* printer = response == GTK_RESPONSE_OK ? gtk_print_unix_dialog_get_selected_printer(unix) : nullptr;
  if (printer == nullptr) {
    gtk_widget_destroy(GTK_WIDGET(dialog));
    finishDialogJob(job, Json{{"accepted", false}});
    return;
  }
  g_autoptr(GtkPrintSettings) settings = gtk_print_unix_dialog_get_settings(unix);
  // A paper size given with the call wins over the one set in the dialog.
  GtkPageSetup* setup = job->pageSetup != nullptr ? job->pageSetup : gtk_print_unix_dialog_get_page_setup(unix);
  // Created while the dialog still exists, since the selected printer belongs to it; the print job
  // takes its own references.
  g_autoptr(GtkPrintJob) printJob = gtk_print_job_new(job->jobName.c_str(), printer, settings, setup);
  gtk_widget_destroy(GTK_WIDGET(dialog));
  g_autoptr(GError) error = nullptr;
  if (!gtk_print_job_set_source_file(printJob, job->path.c_str(), &error)) {
    finishDialogJob(job, Json{{"accepted", false}, {"message", error->message}});
    return;
  }
  // Sending goes on after this returns, so the job and its file must stay until onDialogJobSent
  // frees them. That is why no destroy function is passed.
  gtk_print_job_send(printJob, onDialogJobSent, job, nullptr);
}

void printDialog(EngineMethodCall* call, const Json& args, GtkWidget* view) {
  auto path = pdfFile(call, args);
  if (!path) return;
  auto* job = new DialogJob{ENGINE_METHOD_CALL(g_object_ref(call)), *path, jobNameOf(args)};
  if (auto format = pageFormat(args)) {
    // No fixed height: the paper is as long as an A4 page is, the printer
    // cuts the roll where the document ends.
    double height = format->height.value_or(841.89);
    // A width of 226.77 without a height gives the name custom_227x842pt; the paper itself keeps
    // the exact 226.77 by 841.89.
    g_autofree gchar* name = g_strdup_printf("custom_%.0fx%.0fpt", format->width, height);
    GtkPaperSize* paper = gtk_paper_size_new_custom(name, name, format->width, height, GTK_UNIT_POINTS);
    job->pageSetup = gtk_page_setup_new();
    gtk_page_setup_set_paper_size_and_default_margins(job->pageSetup, paper);
    gtk_paper_size_free(paper);
  }
  GtkWidget* toplevel = view != nullptr ? gtk_widget_get_toplevel(view) : nullptr;
  // For a view outside any window, gtk_widget_get_toplevel gives its topmost ancestor, which need
  // not be a window, so this is tested before the cast. The dialog then opens without a parent.
  GtkWindow* parent = toplevel != nullptr && gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  GtkWidget* dialog = gtk_print_unix_dialog_new(job->jobName.c_str(), parent);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  if (job->pageSetup != nullptr) gtk_print_unix_dialog_set_page_setup(GTK_PRINT_UNIX_DIALOG(dialog), job->pageSetup);
  // No capabilities means that the application does no scaling, copying or page selection of its
  // own: the file is sent as it is.
  gtk_print_unix_dialog_set_manual_capabilities(GTK_PRINT_UNIX_DIALOG(dialog), GtkPrintCapabilities(0));
  g_signal_connect(dialog, "response", G_CALLBACK(onDialogResponse), job);
  gtk_widget_show(dialog);
}

void handleMethod(EngineMethodCall* call, gpointer data) {
  auto* registrar = static_cast<EnginePluginRegistrar*>(data);
  const gchar* method = engine_method_call_get_method(call);
  // Checked before the method name, so even an unknown method is answered "bad_args" when its
  // arguments are not an object.
  auto args = engine_plugins::objectArgs(call);
  if (!args) return;
  if (g_strcmp0(method, "capabilities") == 0)
    engine_plugins::respondJson(call, Json{{"directPrint", true}, {"canListPrinters", true}});
  else if (g_strcmp0(method, "listPrinters") == 0)
    listPrinters(call);
  else if (g_strcmp0(method, "printPdf") == 0)
    printPdf(call, *args);
  else if (g_strcmp0(method, "printDialog") == 0)
    printDialog(call, *args, engine_plugin_registrar_get_view(registrar));
  else
    engine_plugins::respondNoMethod(call, PRINTING_PLUGIN_NAME);
}

}  // namespace

void printing_plugin_register_with_registrar(EnginePluginRegistrar* registrar) {
  engine_plugins::logFailures("registering the printing plug-in", [&] {
    // The registrar is the handler's data and is kept alive by this reference until the
    // registration is dropped.
    engine_plugins::setMethodHandler(registrar, handleMethod, g_object_ref(registrar), g_object_unref);
  });
}
