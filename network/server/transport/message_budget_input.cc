// SPDX-License-Identifier: MIT
#include "network/server/transport/message_budget_input.h"

namespace {

// What a message's framing may add beyond its payload and its own header: a
// few control frames (pings, pongs) between two messages.
constexpr gsize kFramingAllowance = 1024;

// Sits between a reader and base and keeps a running count. Reads add to unaccounted,
// messageArrived takes finished messages off, and overBudget compares what is left with the budget
// before the next read.
struct TarvexMessageBudgetInput {
  GInputStream parent;
  GInputStream* base;  // referenced
  gsize budget;        // 0: nothing is counted
  gsize unaccounted;   // read since the last whole message
  // Latched by overBudget and not cleared again, so neither a later messageArrived nor a larger
  // budget revives the stream.
  gboolean exceeded;
};

struct TarvexMessageBudgetInputClass {
  GInputStreamClass parentClass;
};

// Both are declared ahead because the cast macro calls the first and the type definition below
// names the second before its body.
GType tarvex_message_budget_input_get_type();
void tarvex_message_budget_input_pollable_init(GPollableInputStreamInterface* iface);

#define TARVEX_MESSAGE_BUDGET_INPUT(o) \
  (G_TYPE_CHECK_INSTANCE_CAST((o), tarvex_message_budget_input_get_type(), TarvexMessageBudgetInput))

G_DEFINE_TYPE_WITH_CODE(TarvexMessageBudgetInput, tarvex_message_budget_input, G_TYPE_INPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_POLLABLE_INPUT_STREAM, tarvex_message_budget_input_pollable_init))

TarvexMessageBudgetInput* asBudgeted(GInputStream* stream) {
  // Gives null for a stream of another kind, which lets setMessageBudget and messageArrived ignore
  // such streams.
  return G_TYPE_CHECK_INSTANCE_TYPE(stream, tarvex_message_budget_input_get_type()) ? TARVEX_MESSAGE_BUDGET_INPUT(stream)
                                                                                   : nullptr;
}

// A client's frame header: two bytes, the extended length, the mask.
gsize headerBytes(gsize payload) { return 2 + 4 + (payload < 126 ? 0 : payload < 65536 ? 2 : 8); }

// The message under way is checked before each read, once what was read
// before has been taken apart into whole messages: a read that ends a
// message is never held against it.
bool overBudget(TarvexMessageBudgetInput* self, GError** error) {
  // With a budget of 1000 the limit is 1000 + 8 + 1024 = 2032 unaccounted bytes: 2032 still
  // passes, 2033 fails. The check precedes a read, so the count may overshoot by what one read
  // returned.
  if (!self->exceeded && self->budget > 0 && self->unaccounted > self->budget + headerBytes(self->budget) + kFramingAllowance)
    self->exceeded = TRUE;
  if (!self->exceeded) return false;
  g_set_error(error, G_IO_ERROR, G_IO_ERROR_MESSAGE_TOO_LARGE, "WebSocket message over %" G_GSIZE_FORMAT " bytes",
              self->budget);
  return true;
}

// End of stream (0) and errors (-1, would-block included) pass through uncounted. Bytes read while
// the budget is 0 are not charged later either.
gssize counted(TarvexMessageBudgetInput* self, gssize read) {
  if (read > 0 && self->budget > 0) self->unaccounted += static_cast<gsize>(read);
  return read;
}

gssize budgetedRead(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
  auto* self = TARVEX_MESSAGE_BUDGET_INPUT(stream);
  if (overBudget(self, error)) return -1;
  // Base is not touched once the budget is exceeded; otherwise its result and error reach the
  // caller unchanged.
  return counted(self, g_input_stream_read(self->base, buffer, count, cancellable, error));
}

// The stream pair closes base.
gboolean budgetedClose(GInputStream*, GCancellable*, GError**) { return TRUE; }

// Must apply the same check and count as budgetedRead, or polled reads would escape the budget.
// The interface method receives no cancellable, hence the null.
gssize budgetedReadNonblocking(GPollableInputStream* stream, void* buffer, gsize count, GError** error) {
  auto* self = TARVEX_MESSAGE_BUDGET_INPUT(stream);
  if (overBudget(self, error)) return -1;
  return counted(self, g_pollable_input_stream_read_nonblocking(G_POLLABLE_INPUT_STREAM(self->base), buffer, count,
                                                                nullptr, error));
}

gboolean budgetedCanPoll(GPollableInputStream* stream) {
  return g_pollable_input_stream_can_poll(G_POLLABLE_INPUT_STREAM(TARVEX_MESSAGE_BUDGET_INPUT(stream)->base));
}

// An exceeded budget reads at once: the reader meets the failure.
gboolean budgetedIsReadable(GPollableInputStream* stream) {
  auto* self = TARVEX_MESSAGE_BUDGET_INPUT(stream);
  return self->exceeded || g_pollable_input_stream_is_readable(G_POLLABLE_INPUT_STREAM(self->base));
}

GSource* budgetedCreateSource(GPollableInputStream* stream, GCancellable* cancellable) {
  auto* self = TARVEX_MESSAGE_BUDGET_INPUT(stream);
  GSource* readable = g_pollable_input_stream_create_source(G_POLLABLE_INPUT_STREAM(self->base), cancellable);
  // Wrapping base's source makes the callback receive this stream instead of base. The new source
  // holds its own reference to the child, so ours is dropped afterwards.
  GSource* source = g_pollable_source_new_full(stream, readable, cancellable);
  g_source_unref(readable);
  return source;
}

void tarvex_message_budget_input_finalize(GObject* object) {
  g_clear_object(&TARVEX_MESSAGE_BUDGET_INPUT(object)->base);
  // The parent's finalize comes last because the instance must not be used after it.
  G_OBJECT_CLASS(tarvex_message_budget_input_parent_class)->finalize(object);
}

void tarvex_message_budget_input_class_init(TarvexMessageBudgetInputClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = tarvex_message_budget_input_finalize;
  GInputStreamClass* input = G_INPUT_STREAM_CLASS(klass);
  // GIO's default skip on a stream that cannot seek goes through read_fn, so skipped bytes are
  // counted as well.
  input->read_fn = budgetedRead;
  input->close_fn = budgetedClose;
}

void tarvex_message_budget_input_pollable_init(GPollableInputStreamInterface* iface) {
  iface->can_poll = budgetedCanPoll;
  iface->is_readable = budgetedIsReadable;
  iface->create_source = budgetedCreateSource;
  iface->read_nonblocking = budgetedReadNonblocking;
}

void tarvex_message_budget_input_init(TarvexMessageBudgetInput* self) {
  self->base = nullptr;
  self->budget = 0;
  self->unaccounted = 0;
  self->exceeded = FALSE;
}

}  // namespace

namespace tarvex {

GInputStream* newMessageBudgetInput(GInputStream* base) {
  auto* self = TARVEX_MESSAGE_BUDGET_INPUT(g_object_new(tarvex_message_budget_input_get_type(), nullptr));
  // Takes a reference of its own, released in finalize; the caller keeps the one it had.
  self->base = G_INPUT_STREAM(g_object_ref(base));
  return G_INPUT_STREAM(self);
}

void setMessageBudget(GInputStream* stream, std::size_t maxMessageBytes) {
  // The count is kept when the bound changes, so a lower budget can fail the message already under
  // way at its next read.
  if (TarvexMessageBudgetInput* self = asBudgeted(stream)) self->budget = maxMessageBytes;
}

void messageArrived(GInputStream* stream, std::size_t payloadBytes) {
  TarvexMessageBudgetInput* self = asBudgeted(stream);
  if (!self || self->budget == 0) return;
  // A payload of 200 takes off 200 + 8 = 208 bytes. MIN stops at zero, since the unsigned count
  // would otherwise wrap to a huge value and fail the next read. Bytes already read of a following
  // message stay counted.
  self->unaccounted -= MIN(self->unaccounted, payloadBytes + headerBytes(payloadBytes));
}

}  // namespace tarvex
