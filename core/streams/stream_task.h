// SPDX-License-Identifier: MIT
#pragma once
// Between streams and tasks.
#include <exception>
#include <stdexcept>

#include "core/async/completion.h"
#include "core/async/spawn.h"
#include "core/async/task.h"
#include "core/streams/stream.h"

namespace tarvex {

// The first value of `stream` (its first error is thrown; a stream that ends
// empty throws std::logic_error). The subscription ends with the await.
template <class T>
Task<T> firstValue(Stream<T> stream) {
  Completer<T> completer;
  Subscription subscription = stream.listen([completer](const T& value) { completer.complete(value); },
                                            [completer](std::exception_ptr e) { completer.fail(e); },
                                            [completer] {
                                              completer.fail(std::make_exception_ptr(
                                                  std::logic_error("stream ended without a value")));
                                            });
  co_return co_await completer.task();
}

// A stream with the task's result as its one value (or its error), then done.
// The task starts when the stream is listened to; cancelling the subscription
// cancels the task.
template <class T>
Stream<T> streamFromTask(std::function<Task<T>()> start) {
  return Stream<T>::fromSubscribe(
      [start](StreamListener<T> l) {
        auto scope = std::make_shared<AsyncScope>();
        scope->spawn([](Task<T> task, StreamListener<T> out) -> Task<void> {
          try {
            T value = co_await std::move(task);
            out.onData(value);
          } catch (const OperationCancelled&) {
            throw;
          } catch (...) {
            out.onError(std::current_exception());
          }
          out.onDone();
        }(start(), l));
        return Subscription([scope] { scope->requestStop(); });
      },
      false);
}

}  // namespace tarvex
