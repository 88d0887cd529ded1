// SPDX-License-Identifier: MIT
#pragma once
// Stream combinators. Each returns a new stream that subscribes to its
// inputs when it is listened to and cancels them when its subscription ends;
// every listener gets its own pipeline. A derived stream is broadcast when its
// inputs are. An exception thrown by a mapping or test function becomes an
// error event.
#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/async/timer.h"
#include "core/streams/stream.h"

namespace tarvex {

template <class T, class F, class U = std::decay_t<std::invoke_result_t<F&, const T&>>>
Stream<U> map(Stream<T> source, F function) {
  return Stream<U>::fromSubscribe(
      [source, function](StreamListener<U> l) mutable {
        return source.listen(
            [l, function](const T& value) mutable {
              std::optional<U> mapped;
              try {
                mapped.emplace(function(value));
              } catch (...) {
                l.onError(std::current_exception());
                return;
              }
              l.onData(*mapped);
            },
            l.onError, l.onDone);
      },
      source.isBroadcast());
}

template <class T, class P>
Stream<T> where(Stream<T> source, P test) {
  return Stream<T>::fromSubscribe(
      [source, test](StreamListener<T> l) mutable {
        return source.listen(
            [l, test](const T& value) mutable {
              bool keep = false;
              try {
                keep = test(value);
              } catch (...) {
                l.onError(std::current_exception());
                return;
              }
              if (keep) l.onData(value);
            },
            l.onError, l.onDone);
      },
      source.isBroadcast());
}

// Drops a value equal to the one delivered just before it.
template <class T, class Eq = std::equal_to<T>>
Stream<T> distinct(Stream<T> source, Eq equals = {}) {
  return Stream<T>::fromSubscribe(
      [source, equals](StreamListener<T> l) {
        auto last = std::make_shared<std::optional<T>>();
        return source.listen(
            [l, last, equals](const T& value) {
              bool repeated = false;
              try {
                repeated = *last && equals(**last, value);
              } catch (...) {
                l.onError(std::current_exception());
                return;
              }
              if (repeated) return;
              *last = value;
              l.onData(value);
            },
            l.onError, l.onDone);
      },
      source.isBroadcast());
}

// Every event of every input; done when all inputs are done.
template <class T>
Stream<T> merge(std::vector<Stream<T>> sources) {
  bool broadcast = true;
  for (const auto& s : sources) broadcast = broadcast && s.isBroadcast();
  return Stream<T>::fromSubscribe(
      [sources](StreamListener<T> l) {
        if (sources.empty()) {
          l.onDone();
          return Subscription();
        }
        auto remaining = std::make_shared<std::size_t>(sources.size());
        auto subscriptions = std::make_shared<std::vector<Subscription>>();
        for (const auto& s : sources) {
          subscriptions->push_back(s.listen(l.onData, l.onError, [l, remaining] {
            if (--*remaining == 0) l.onDone();
          }));
        }
        return Subscription([subscriptions] { subscriptions->clear(); });
      },
      broadcast);
}

// f(latest a, latest b) each time either input delivers, once both have a
// value; done when both are done.
template <class A, class B, class F, class R = std::decay_t<std::invoke_result_t<F&, const A&, const B&>>>
Stream<R> combineLatest(Stream<A> first, Stream<B> second, F combine) {
  return Stream<R>::fromSubscribe(
      [first, second, combine](StreamListener<R> l) {
        struct State {
          std::optional<A> a;
          std::optional<B> b;
          int done = 0;
        };
        auto state = std::make_shared<State>();
        auto emit = [l, state, combine]() mutable {
          if (!state->a || !state->b) return;
          std::optional<R> value;
          try {
            value.emplace(combine(*state->a, *state->b));
          } catch (...) {
            l.onError(std::current_exception());
            return;
          }
          l.onData(*value);
        };
        auto onDone = [l, state] {
          if (++state->done == 2) l.onDone();
        };
        auto subA = std::make_shared<Subscription>(first.listen(
            [state, emit](const A& a) mutable {
              state->a = a;
              emit();
            },
            l.onError, onDone));
        auto subB = std::make_shared<Subscription>(second.listen(
            [state, emit](const B& b) mutable {
              state->b = b;
              emit();
            },
            l.onError, onDone));
        return Subscription([subA, subB] {
          subA->cancel();
          subB->cancel();
        });
      },
      first.isBroadcast() && second.isBroadcast());
}

// The list of the latest value of each input, once every input has one.
template <class T>
Stream<std::vector<T>> combineLatest(std::vector<Stream<T>> sources) {
  bool broadcast = true;
  for (const auto& s : sources) broadcast = broadcast && s.isBroadcast();
  return Stream<std::vector<T>>::fromSubscribe(
      [sources](StreamListener<std::vector<T>> l) {
        struct State {
          std::vector<std::optional<T>> latest;
          std::size_t missing;
          std::size_t done = 0;
          std::vector<Subscription> subscriptions;
        };
        auto state = std::make_shared<State>();
        state->latest.resize(sources.size());
        state->missing = sources.size();
        if (sources.empty()) {
          l.onDone();
          return Subscription();
        }
        std::weak_ptr<State> weak = state;
        for (std::size_t i = 0; i < sources.size(); ++i) {
          state->subscriptions.push_back(sources[i].listen(
              [l, weak, i](const T& value) {
                auto s = weak.lock();
                if (!s) return;
                if (!s->latest[i]) --s->missing;
                s->latest[i] = value;
                if (s->missing != 0) return;
                std::vector<T> all;
                all.reserve(s->latest.size());
                for (const auto& v : s->latest) all.push_back(*v);
                l.onData(all);
              },
              l.onError,
              [l, weak] {
                auto s = weak.lock();
                if (s && ++s->done == s->latest.size()) l.onDone();
              }));
        }
        return Subscription([state] { state->subscriptions.clear(); });
      },
      broadcast);
}

// For each outer value, follows the stream `select(value)` and drops the one
// before; done when the outer and the current inner stream are done.
template <class T, class F, class S = std::decay_t<std::invoke_result_t<F&, const T&>>>
S switchMap(Stream<T> source, F select) {
  using U = typename S::value_type;
  return S::fromSubscribe(
      [source, select](StreamListener<U> l) mutable {
        struct State {
          Subscription inner;
          bool innerActive = false;
          bool outerDone = false;
        };
        auto state = std::make_shared<State>();
        std::weak_ptr<State> weak = state;
        Subscription outer = source.listen(
            [l, weak, select](const T& value) mutable {
              auto s = weak.lock();
              if (!s) return;
              s->inner.cancel();
              s->innerActive = false;
              try {
                S next = select(value);
                s->innerActive = true;
                // A single-subscription inner stream already listened to refuses here.
                s->inner = next.listen(l.onData, l.onError, [l, weak] {
                  auto st = weak.lock();
                  if (!st) return;
                  st->innerActive = false;
                  if (st->outerDone) l.onDone();
                });
              } catch (...) {
                s->innerActive = false;
                l.onError(std::current_exception());
              }
            },
            l.onError,
            [l, weak] {
              auto s = weak.lock();
              if (!s) return;
              s->outerDone = true;
              if (!s->innerActive) l.onDone();
            });
        auto outerHolder = std::make_shared<Subscription>(std::move(outer));
        return Subscription([state, outerHolder] {
          outerHolder->cancel();
          state->inner.cancel();
        });
      },
      source.isBroadcast());
}

// Follows the latest inner stream of a stream of streams.
template <class T>
Stream<T> switchToLatest(Stream<Stream<T>> source) {
  return switchMap(std::move(source), [](const Stream<T>& inner) { return inner; });
}

// Delivers a value only after `quiet` has passed without a newer one, and,
// when `maxWait` is given, no later than `maxWait` after the first value
// that is still waiting. The value pending when the input is done is
// delivered before done. Errors pass at once. Uses main-loop timers.
template <class T>
Stream<T> debounce(Stream<T> source, std::chrono::milliseconds quiet,
                   std::optional<std::chrono::milliseconds> maxWait = std::nullopt) {
  return Stream<T>::fromSubscribe(
      [source, quiet, maxWait](StreamListener<T> l) {
        struct State {
          std::optional<T> pending;
          Timer quietTimer;
          Timer maxTimer;
          // Sends the pending value, if any.
          void flush(const StreamListener<T>& out) {
            quietTimer.cancel();
            maxTimer.cancel();
            if (!pending) return;
            T value = std::move(*pending);
            pending.reset();
            out.onData(value);
          }
        };
        auto state = std::make_shared<State>();
        std::weak_ptr<State> weak = state;
        auto holder = std::make_shared<Subscription>(source.listen(
            [l, weak, quiet, maxWait](const T& value) {
              auto s = weak.lock();
              if (!s) return;
              const bool first = !s->pending;
              s->pending = value;
              auto fire = [l, weak] {
                if (auto st = weak.lock()) st->flush(l);
              };
              s->quietTimer = Timer::once(quiet, fire);
              if (first && maxWait) s->maxTimer = Timer::once(*maxWait, fire);
            },
            l.onError,
            [l, weak] {
              if (auto s = weak.lock()) s->flush(l);
              l.onDone();
            }));
        return Subscription([state, holder] {
          holder->cancel();
          state->quietTimer.cancel();
          state->maxTimer.cancel();
        });
      },
      source.isBroadcast());
}

}  // namespace tarvex
