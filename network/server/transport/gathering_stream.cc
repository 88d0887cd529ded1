// SPDX-License-Identifier: MIT
#include "network/server/transport/gathering_stream.h"

#include <functional>
#include <utility>
#include <vector>

#include "network/server/transport/message_budget_input.h"

// Two GObject types: the output stream that gathers, and the stream pair that
// hands it out beside base's input. Everything runs on the thread whose main
// context the session lives on; the close paths are ours so that no default
// runs a close on a thread of its own.

namespace {

struct TarvexGatheringOutput {
  GOutputStream parent;
  GOutputStream* base;  // base's output, referenced
  GByteArray* pending;  // what is kept, from `sent` on
  gsize sent;
  int holds;
  GSource* drain;  // while what is kept waits for the socket
  GError* failure;  // a write that failed in the background, for the next write
  gboolean baseClosed;
  // Writers waiting for the stream to take more (libsoup's frames queued
  // behind a write that did not end): the sources they made, alive.
  int waitingWriters;
  std::vector<std::function<void()>>* leftWaiters;  // told once all has left
  GSource* tellWaiters;  // pending: calls what leftWaiters holds
};

struct TarvexGatheringOutputClass {
  GOutputStreamClass parentClass;
};

struct TarvexGatheringStream {
  GIOStream parent;
  GIOStream* base;
  GInputStream* input;  // base's input under a message budget (message_budget_input.h)
  TarvexGatheringOutput* output;
};

struct TarvexGatheringStreamClass {
  GIOStreamClass parentClass;
};

GType tarvex_gathering_output_get_type();
GType tarvex_gathering_stream_get_type();
void tarvex_gathering_output_pollable_init(GPollableOutputStreamInterface* iface);

#define TARVEX_GATHERING_OUTPUT(o) (G_TYPE_CHECK_INSTANCE_CAST((o), tarvex_gathering_output_get_type(), TarvexGatheringOutput))
#define TARVEX_GATHERING_STREAM(o) (G_TYPE_CHECK_INSTANCE_CAST((o), tarvex_gathering_stream_get_type(), TarvexGatheringStream))

G_DEFINE_TYPE_WITH_CODE(TarvexGatheringOutput, tarvex_gathering_output, G_TYPE_OUTPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_POLLABLE_OUTPUT_STREAM, tarvex_gathering_output_pollable_init))
G_DEFINE_TYPE(TarvexGatheringStream, tarvex_gathering_stream, G_TYPE_IO_STREAM)

GPollableOutputStream* pollableBase(TarvexGatheringOutput* self) { return G_POLLABLE_OUTPUT_STREAM(self->base); }

bool keepsSomething(const TarvexGatheringOutput* self) { return self->sent < self->pending->len; }

bool allHasLeft(const TarvexGatheringOutput* self) { return !keepsSomething(self) && self->waitingWriters == 0; }

gboolean callLeftWaiters(gpointer data) {
  auto* self = static_cast<TarvexGatheringOutput*>(data);
  g_source_unref(self->tellWaiters);
  self->tellWaiters = nullptr;
  std::vector<std::function<void()>> waiters;
  waiters.swap(*self->leftWaiters);
  g_object_ref(self);  // a waiter may let go of the last reference
  for (const std::function<void()>& waiter : waiters) waiter();
  g_object_unref(self);
  return G_SOURCE_REMOVE;
}

// The waiters hear, from the main loop (never inside a write), once nothing
// is kept and no writer waits, or once the stream can take nothing more.
void tellWaitersIfLeft(TarvexGatheringOutput* self) {
  if (self->leftWaiters->empty() || self->tellWaiters) return;
  if (!allHasLeft(self) && !self->failure && !self->baseClosed) return;
  self->tellWaiters = g_idle_source_new();
  g_source_set_callback(self->tellWaiters, callLeftWaiters, self, nullptr);
  g_source_attach(self->tellWaiters, g_main_context_get_thread_default());
}

// A burst this large (a long purchase's rows) gives its memory back once it
// has left; the usual ones keep theirs for the next.
constexpr guint kKeptCapacity = 1u << 20;

void forgetKept(TarvexGatheringOutput* self) {
  if (self->pending->len > kKeptCapacity) {
    g_byte_array_unref(self->pending);
    self->pending = g_byte_array_new();
  } else {
    g_byte_array_set_size(self->pending, 0);
  }
  self->sent = 0;
}

// Takes the write into what is kept: all of it, or as much as one array holds
// (a partial write, which every writer repeats for the rest).
gssize keep(TarvexGatheringOutput* self, const void* buffer, gsize count) {
  const guint taken = static_cast<guint>(MIN(count, static_cast<gsize>(G_MAXUINT - self->pending->len)));
  g_byte_array_append(self->pending, static_cast<const guint8*>(buffer), taken);
  return static_cast<gssize>(taken);
}

// Writes what is kept as far as the socket takes it now; false on a failure
// (what was kept is then dropped: the connection is broken).
bool drainNow(TarvexGatheringOutput* self, GError** error) {
  while (keepsSomething(self)) {
    GError* local = nullptr;
    const gssize written = g_pollable_output_stream_write_nonblocking(
        pollableBase(self), self->pending->data + self->sent, self->pending->len - self->sent, nullptr, &local);
    if (written < 0) {
      if (g_error_matches(local, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
        g_error_free(local);
        return true;
      }
      forgetKept(self);
      g_propagate_error(error, local);
      return false;
    }
    self->sent += static_cast<gsize>(written);
  }
  forgetKept(self);
  return true;
}

bool drainBlocking(TarvexGatheringOutput* self, GCancellable* cancellable, GError** error) {
  if (!keepsSomething(self)) return true;
  gsize written = 0;
  const gboolean done = g_output_stream_write_all(self->base, self->pending->data + self->sent,
                                                  self->pending->len - self->sent, &written, cancellable, error);
  forgetKept(self);
  return done;
}

// drainNow for a caller with nobody to tell: a failure is kept for the next write.
void drainNowOrRemember(TarvexGatheringOutput* self) {
  GError* error = nullptr;
  if (drainNow(self, &error)) return;
  if (!self->failure) self->failure = error;
  else g_error_free(error);
  tellWaitersIfLeft(self);
}

void stopDraining(TarvexGatheringOutput* self) {
  if (!self->drain) return;
  g_source_destroy(self->drain);
  g_source_unref(self->drain);
  self->drain = nullptr;
}

gboolean drainWhenWritable(GObject*, gpointer data) {
  auto* self = static_cast<TarvexGatheringOutput*>(data);
  drainNowOrRemember(self);
  if (keepsSomething(self)) return G_SOURCE_CONTINUE;
  g_source_unref(self->drain);
  self->drain = nullptr;
  tellWaitersIfLeft(self);
  return G_SOURCE_REMOVE;
}

void drainLater(TarvexGatheringOutput* self) {
  if (self->drain || !keepsSomething(self)) return;
  self->drain = g_pollable_output_stream_create_source(pollableBase(self), nullptr);
  g_source_set_callback(self->drain, G_SOURCE_FUNC(drainWhenWritable), self, nullptr);
  g_source_attach(self->drain, g_main_context_get_thread_default());
}

// Before a close that does not wait: what is kept leaves as far as the socket
// takes it at once, the rest is dropped.
void letKeptGo(TarvexGatheringOutput* self, GError** error) {
  stopDraining(self);
  if (!self->baseClosed) drainNow(self, error);
  forgetKept(self);
  tellWaitersIfLeft(self);
}

bool failedEarlier(TarvexGatheringOutput* self, GError** error) {
  if (!self->failure) return false;
  g_propagate_error(error, g_error_copy(self->failure));
  return true;
}

// An asynchronous call that has done its work already: its result, at once.
void answerAtOnce(gpointer source, GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data,
                  GError* error) {
  GTask* task = g_task_new(source, cancellable, callback, data);
  if (error) g_task_return_error(task, error);
  else g_task_return_boolean(task, TRUE);
  g_object_unref(task);
}

gboolean answeredAtOnce(GAsyncResult* result, GError** error) {
  return g_task_propagate_boolean(G_TASK(result), error);
}

// ---- TarvexGatheringOutput ------------------------------------------------------------

gssize gatheringWriteNonblocking(GPollableOutputStream* stream, const void* buffer, gsize count, GError** error) {
  auto* self = TARVEX_GATHERING_OUTPUT(stream);
  if (failedEarlier(self, error)) return -1;
  if (self->holds > 0) return keep(self, buffer, count);
  if (!drainNow(self, error)) return -1;
  if (keepsSomething(self)) {
    // What was gathered goes first: this write waits for it.
    drainLater(self);
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK, "earlier writes are still leaving");
    return -1;
  }
  return g_pollable_output_stream_write_nonblocking(pollableBase(self), buffer, count, nullptr, error);
}

gboolean gatheringIsWritable(GPollableOutputStream* stream) {
  auto* self = TARVEX_GATHERING_OUTPUT(stream);
  if (self->failure || self->holds > 0) return TRUE;
  return !keepsSomething(self) && g_pollable_output_stream_is_writable(pollableBase(self));
}

gboolean gatheringCanPoll(GPollableOutputStream* stream) {
  return g_pollable_output_stream_can_poll(pollableBase(TARVEX_GATHERING_OUTPUT(stream)));
}

// A writer's source: it fires when base can take more, and while it lives
// its writer waits with something queued (a writer asks for one only then).
struct WriterSource {
  GSource source;
  TarvexGatheringOutput* output;  // referenced
};

gboolean writerSourceDispatch(GSource* source, GSourceFunc callback, gpointer data) {
  if (!callback) return G_SOURCE_REMOVE;
  auto* self = reinterpret_cast<WriterSource*>(source);
  return reinterpret_cast<GPollableSourceFunc>(callback)(G_OBJECT(self->output), data);
}

void writerSourceFinalize(GSource* source) {
  auto* self = reinterpret_cast<WriterSource*>(source);
  --self->output->waitingWriters;
  tellWaitersIfLeft(self->output);
  g_object_unref(self->output);
}

GSourceFuncs writerSourceFuncs = {nullptr, nullptr, writerSourceDispatch, writerSourceFinalize, nullptr, nullptr};

void addChild(GSource* parent, GSource* child) {
  g_source_set_dummy_callback(child);
  g_source_add_child_source(parent, child);
  g_source_unref(child);
}

GSource* gatheringCreateSource(GPollableOutputStream* stream, GCancellable* cancellable) {
  auto* self = TARVEX_GATHERING_OUTPUT(stream);
  GSource* source = g_source_new(&writerSourceFuncs, sizeof(WriterSource));
  g_source_set_static_name(source, "TarvexGatheringWriter");
  reinterpret_cast<WriterSource*>(source)->output = TARVEX_GATHERING_OUTPUT(g_object_ref(self));
  ++self->waitingWriters;
  addChild(source, g_pollable_output_stream_create_source(pollableBase(self), nullptr));
  if (cancellable) addChild(source, g_cancellable_source_new(cancellable));
  return source;
}

gssize gatheringWrite(GOutputStream* stream, const void* buffer, gsize count, GCancellable* cancellable,
                      GError** error) {
  auto* self = TARVEX_GATHERING_OUTPUT(stream);
  if (failedEarlier(self, error)) return -1;
  if (self->holds > 0) return keep(self, buffer, count);
  if (!drainBlocking(self, cancellable, error)) return -1;
  return g_output_stream_write(self->base, buffer, count, cancellable, error);
}

gboolean gatheringFlush(GOutputStream* stream, GCancellable* cancellable, GError** error) {
  auto* self = TARVEX_GATHERING_OUTPUT(stream);
  if (failedEarlier(self, error)) return FALSE;
  if (!drainBlocking(self, cancellable, error)) return FALSE;
  return g_output_stream_flush(self->base, cancellable, error);
}

// No thread of GLib's default: what is kept is written as far as the socket
// takes it now, and the rest before any later write.
void gatheringFlushAsync(GOutputStream* stream, int, GCancellable* cancellable, GAsyncReadyCallback callback,
                         gpointer data) {
  auto* self = TARVEX_GATHERING_OUTPUT(stream);
  GError* error = nullptr;
  if (!failedEarlier(self, &error) && drainNow(self, &error)) drainLater(self);
  answerAtOnce(stream, cancellable, callback, data, error);
}

gboolean gatheringFlushFinish(GOutputStream*, GAsyncResult* result, GError** error) {
  return answeredAtOnce(result, error);
}

gboolean gatheringCloseOutput(GOutputStream* stream, GCancellable* cancellable, GError** error) {
  auto* self = TARVEX_GATHERING_OUTPUT(stream);
  stopDraining(self);
  if (self->baseClosed) {
    forgetKept(self);
    return TRUE;
  }
  // The stream pair closes base; this only lets what is kept leave.
  return drainBlocking(self, cancellable, error);
}

// A close of the output alone is as quick as its sync form: what is kept is
// written as far as the socket takes it, and base closes with the pair.
void gatheringCloseOutputAsync(GOutputStream* stream, int, GCancellable*, GAsyncReadyCallback callback,
                               gpointer data) {
  GError* error = nullptr;
  letKeptGo(TARVEX_GATHERING_OUTPUT(stream), &error);
  answerAtOnce(stream, nullptr, callback, data, error);
}

gboolean gatheringCloseOutputFinish(GOutputStream*, GAsyncResult* result, GError** error) {
  return answeredAtOnce(result, error);
}

void tarvex_gathering_output_finalize(GObject* object) {
  auto* self = TARVEX_GATHERING_OUTPUT(object);
  stopDraining(self);
  if (self->tellWaiters) {
    g_source_destroy(self->tellWaiters);
    g_source_unref(self->tellWaiters);
  }
  delete self->leftWaiters;
  g_byte_array_unref(self->pending);
  g_clear_error(&self->failure);
  g_clear_object(&self->base);
  G_OBJECT_CLASS(tarvex_gathering_output_parent_class)->finalize(object);
}

void tarvex_gathering_output_class_init(TarvexGatheringOutputClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = tarvex_gathering_output_finalize;
  GOutputStreamClass* output = G_OUTPUT_STREAM_CLASS(klass);
  output->write_fn = gatheringWrite;
  output->flush = gatheringFlush;
  output->flush_async = gatheringFlushAsync;
  output->flush_finish = gatheringFlushFinish;
  output->close_fn = gatheringCloseOutput;
  output->close_async = gatheringCloseOutputAsync;
  output->close_finish = gatheringCloseOutputFinish;
}

void tarvex_gathering_output_pollable_init(GPollableOutputStreamInterface* iface) {
  iface->can_poll = gatheringCanPoll;
  iface->is_writable = gatheringIsWritable;
  iface->create_source = gatheringCreateSource;
  iface->write_nonblocking = gatheringWriteNonblocking;
}

void tarvex_gathering_output_init(TarvexGatheringOutput* self) {
  self->base = nullptr;
  self->pending = g_byte_array_new();
  self->sent = 0;
  self->holds = 0;
  self->drain = nullptr;
  self->failure = nullptr;
  self->baseClosed = FALSE;
  self->waitingWriters = 0;
  self->leftWaiters = new std::vector<std::function<void()>>();
  self->tellWaiters = nullptr;
}

// ---- TarvexGatheringStream ------------------------------------------------------------

enum { kPropBaseIoStream = 1 };

GInputStream* gatheringInput(GIOStream* stream) { return TARVEX_GATHERING_STREAM(stream)->input; }

GOutputStream* gatheringOutput(GIOStream* stream) {
  return G_OUTPUT_STREAM(TARVEX_GATHERING_STREAM(stream)->output);
}

gboolean gatheringClose(GIOStream* stream, GCancellable* cancellable, GError** error) {
  auto* self = TARVEX_GATHERING_STREAM(stream);
  stopDraining(self->output);
  GError* drained = nullptr;
  drainBlocking(self->output, cancellable, &drained);
  self->output->baseClosed = TRUE;
  tellWaitersIfLeft(self->output);
  const gboolean closed = g_io_stream_close(self->base, cancellable, error);
  if (drained) {
    if (closed) g_propagate_error(error, drained);
    else g_error_free(drained);
    return FALSE;
  }
  return closed;
}

void baseClosed(GObject* base, GAsyncResult* result, gpointer data) {
  GTask* task = G_TASK(data);
  GError* error = nullptr;
  if (g_io_stream_close_finish(G_IO_STREAM(base), result, &error)) g_task_return_boolean(task, TRUE);
  else g_task_return_error(task, error);
  g_object_unref(task);
}

// What is kept leaves as far as the socket takes it at once; then base
// closes (TLS says goodbye on its own terms).
void gatheringCloseAsync(GIOStream* stream, int priority, GCancellable* cancellable, GAsyncReadyCallback callback,
                         gpointer data) {
  auto* self = TARVEX_GATHERING_STREAM(stream);
  letKeptGo(self->output, nullptr);
  self->output->baseClosed = TRUE;
  tellWaitersIfLeft(self->output);
  GTask* task = g_task_new(stream, cancellable, callback, data);
  g_io_stream_close_async(self->base, priority, cancellable, baseClosed, task);
}

gboolean gatheringCloseFinish(GIOStream*, GAsyncResult* result, GError** error) {
  return answeredAtOnce(result, error);
}

void tarvex_gathering_stream_get_property(GObject* object, guint id, GValue* value, GParamSpec* spec) {
  if (id != kPropBaseIoStream) {
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
    return;
  }
  g_value_set_object(value, TARVEX_GATHERING_STREAM(object)->base);
}

void tarvex_gathering_stream_set_property(GObject* object, guint id, const GValue* value, GParamSpec* spec) {
  if (id != kPropBaseIoStream) {
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
    return;
  }
  auto* self = TARVEX_GATHERING_STREAM(object);
  self->base = G_IO_STREAM(g_value_dup_object(value));
  self->input = tarvex::newMessageBudgetInput(g_io_stream_get_input_stream(self->base));
  self->output->base = G_OUTPUT_STREAM(g_object_ref(g_io_stream_get_output_stream(self->base)));
}

void tarvex_gathering_stream_finalize(GObject* object) {
  auto* self = TARVEX_GATHERING_STREAM(object);
  g_clear_object(&self->output);
  g_clear_object(&self->input);
  g_clear_object(&self->base);
  G_OBJECT_CLASS(tarvex_gathering_stream_parent_class)->finalize(object);
}

void tarvex_gathering_stream_class_init(TarvexGatheringStreamClass* klass) {
  GObjectClass* object = G_OBJECT_CLASS(klass);
  object->get_property = tarvex_gathering_stream_get_property;
  object->set_property = tarvex_gathering_stream_set_property;
  object->finalize = tarvex_gathering_stream_finalize;
  GIOStreamClass* stream = G_IO_STREAM_CLASS(klass);
  stream->get_input_stream = gatheringInput;
  stream->get_output_stream = gatheringOutput;
  stream->close_fn = gatheringClose;
  stream->close_async = gatheringCloseAsync;
  stream->close_finish = gatheringCloseFinish;
  g_object_class_install_property(
      object, kPropBaseIoStream,
      g_param_spec_object("base-io-stream", "Base stream", "The stream written through", G_TYPE_IO_STREAM,
                          static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS)));
}

void tarvex_gathering_stream_init(TarvexGatheringStream* self) {
  self->base = nullptr;
  self->input = nullptr;
  self->output = TARVEX_GATHERING_OUTPUT(g_object_new(tarvex_gathering_output_get_type(), nullptr));
}

TarvexGatheringStream* asGathering(GIOStream* stream) {
  return G_TYPE_CHECK_INSTANCE_TYPE(stream, tarvex_gathering_stream_get_type()) ? TARVEX_GATHERING_STREAM(stream)
                                                                               : nullptr;
}

}  // namespace

namespace tarvex {

GIOStream* newGatheringStream(GIOStream* base) {
  return G_IO_STREAM(g_object_new(tarvex_gathering_stream_get_type(), "base-io-stream", base, nullptr));
}

GIOStream* gatheringStreamUnder(GIOStream* stream) {
  for (int depth = 0; stream && depth < 4; ++depth) {
    if (asGathering(stream)) return stream;
    GIOStream* base = nullptr;
    for (const char* property : {"base-io-stream", "base-iostream"}) {
      if (g_object_class_find_property(G_OBJECT_GET_CLASS(stream), property)) {
        g_object_get(stream, property, &base, nullptr);
        break;
      }
    }
    if (!base) return nullptr;
    g_object_unref(base);  // the stream above holds it
    stream = base;
  }
  return nullptr;
}

void holdWrites(GIOStream* gathering) {
  if (TarvexGatheringStream* self = asGathering(gathering)) ++self->output->holds;
}

void releaseWrites(GIOStream* gathering) {
  TarvexGatheringStream* self = asGathering(gathering);
  if (!self || self->output->holds == 0) return;
  TarvexGatheringOutput* output = self->output;
  if (--output->holds > 0 || output->baseClosed) return;
  drainNowOrRemember(output);
  drainLater(output);
  tellWaitersIfLeft(output);
}

bool writesHaveLeft(GIOStream* gathering) {
  TarvexGatheringStream* self = asGathering(gathering);
  return !self || allHasLeft(self->output);
}

void whenWritesHaveLeft(GIOStream* gathering, std::function<void()> done) {
  TarvexGatheringStream* self = asGathering(gathering);
  if (!self) return;
  self->output->leftWaiters->push_back(std::move(done));
  tellWaitersIfLeft(self->output);
}

}  // namespace tarvex
