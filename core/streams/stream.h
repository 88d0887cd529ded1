// SPDX-License-Identifier: MIT
#pragma once
// Stream<T>: a sequence of data and error events ended by one done event.
//
// Threading rule: streams are single-threaded. Events are delivered
// synchronously, on the thread that adds them, which must be the main thread;
// a producer on another thread (the database worker) posts to the main
// context first (Worker::run does that for you).
//
// A single-subscription stream accepts one listener in its life and keeps the
// events added before it arrives; a broadcast stream accepts any number and
// drops events nobody listens to. Errors do not end a stream; done does. An
// error that reaches a listener without an error callback goes to the
// uncaught-error handler.
//
// A listener's callbacks must not throw. One that does has its exception
// handed to the uncaught-error handler: it never reaches the producer's add(),
// and every other listener still gets the event. The same holds for a
// controller's onListen and onCancel.
//
// listen() returns the Subscription that owns the registration: destroying or
// cancelling it stops delivery at once, and the clean-up of the producer
// (onCancel of a controller, the upstream subscription of a combinator) runs
// exactly once.
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/async/spawn.h"
#include "core/streams/subscription.h"

namespace tarvex {

template <class T>
struct StreamListener {
  std::function<void(const T&)> onData;
  std::function<void(std::exception_ptr)> onError;
  std::function<void()> onDone;
};

template <class T>
class StreamSource {
 public:
  virtual ~StreamSource() = default;
  // `listener` always has all three callbacks set.
  virtual Subscription subscribe(StreamListener<T> listener) const = 0;
  virtual bool isBroadcast() const noexcept = 0;
};

template <class T>
class Stream {
 public:
  using value_type = T;
  using Subscribe = std::function<Subscription(StreamListener<T>)>;

  // An empty stream: done as soon as it is listened to.
  Stream() : Stream(fromSubscribe(
                 [](StreamListener<T> l) {
                   l.onDone();
                   return Subscription();
                 },
                 true)) {}
  explicit Stream(std::shared_ptr<const StreamSource<T>> source) : source_(std::move(source)) {}

  [[nodiscard]] Subscription listen(std::function<void(const T&)> onData,
                                    std::function<void(std::exception_ptr)> onError = {},
                                    std::function<void()> onDone = {}) const;

  bool isBroadcast() const noexcept { return source_->isBroadcast(); }

  // A stream whose every listen calls `subscribe` (each listener gets its own
  // producer); the building block of the combinators.
  static Stream fromSubscribe(Subscribe subscribe, bool broadcast);

  static Stream value(T value) { return fromValues({std::move(value)}); }
  static Stream fromValues(std::vector<T> values);
  static Stream error(std::exception_ptr error);
  static Stream never();

 private:
  std::shared_ptr<const StreamSource<T>> source_;
};

enum class StreamKind { singleSubscription, broadcast };

// The producer side of a stream.
//
// onListen runs when the first listener arrives and onCancel when the last
// one leaves (for a single-subscription stream: its listener). A watched
// query starts its work in the one and stops it in the other.
template <class T>
class StreamController {
 public:
  explicit StreamController(StreamKind kind = StreamKind::singleSubscription)
      : core_(std::make_shared<Core>(kind)) {}
  static StreamController broadcast() { return StreamController(StreamKind::broadcast); }

  Stream<T> stream() const { return Stream<T>(core_); }

  // Adding after close() throws std::logic_error.
  void add(const T& value) const { core_->emit(Event(std::in_place_index<0>, value)); }
  void add(T&& value) const { core_->emit(Event(std::in_place_index<0>, std::move(value))); }
  void addError(std::exception_ptr error) const { core_->emit(Event(std::in_place_index<1>, std::move(error))); }
  // Sends done. Idempotent.
  void close() const { core_->close(); }

  bool hasListener() const noexcept { return core_->activeCount() > 0; }
  bool isClosed() const noexcept { return core_->closed; }
  void setOnListen(std::function<void()> callback) const { core_->onListen = std::move(callback); }
  void setOnCancel(std::function<void()> callback) const { core_->onCancel = std::move(callback); }

 private:
  struct Done {};
  using Event = std::variant<T, std::exception_ptr, Done>;

  struct Entry {
    StreamListener<T> listener;
    std::shared_ptr<detail::SubscriptionState> state;
  };

  struct Core final : StreamSource<T>, std::enable_shared_from_this<Core> {
    explicit Core(StreamKind k) : kind(k) {}

    StreamKind kind;
    bool closed = false;
    bool listenedOnce = false;
    int delivering = 0;
    mutable std::vector<std::shared_ptr<Entry>> entries;
    std::vector<Event> buffered;  // single-subscription, before its listener
    std::function<void()> onListen;
    std::function<void()> onCancel;

    bool isBroadcast() const noexcept override { return kind == StreamKind::broadcast; }

    std::size_t activeCount() const noexcept {
      std::size_t n = 0;
      for (const auto& e : entries) n += e->state->isActive() ? 1 : 0;
      return n;
    }

    Subscription subscribe(StreamListener<T> listener) const override {
      return const_cast<Core*>(this)->attach(std::move(listener));
    }

    Subscription attach(StreamListener<T> listener) {
      if (kind == StreamKind::singleSubscription) {
        if (listenedOnce) throw std::logic_error("Stream has already been listened to.");
        listenedOnce = true;
      } else if (closed) {
        listener.onDone();
        return Subscription();
      }
      auto entry = std::make_shared<Entry>(Entry{std::move(listener), std::make_shared<detail::SubscriptionState>()});
      entry->state->setCleanup([weakCore = this->weak_from_this(), weakEntry = std::weak_ptr<Entry>(entry)] {
        if (auto core = weakCore.lock()) core->detach(weakEntry.lock());
      });
      entries.push_back(entry);
      const bool first = activeCount() == 1;
      auto state = entry->state;
      if (first && onListen) runGuarded(onListen);
      if (!buffered.empty()) {
        auto replay = std::move(buffered);
        buffered.clear();
        for (auto& event : replay) {
          if (!state->isActive()) break;
          deliver(*entry, event);
        }
      }
      return Subscription(state);
    }

    void detach(const std::shared_ptr<Entry>& entry) {
      // The entry has just ended, so it was the last listener if none is left.
      if (!entry) return;
      // While a delivery walks the list, ended entries are released at its end.
      if (delivering == 0) releaseEnded();
      if (activeCount() == 0 && onCancel) runGuarded(onCancel);
    }

    void releaseEnded() {
      std::erase_if(entries, [](const auto& e) { return !e->state->isActive(); });
    }

    // Counts a delivery in progress for as long as it lives, however it ends.
    struct Delivering {
      Core& core;
      explicit Delivering(Core& c) : core(c) { ++core.delivering; }
      ~Delivering() {
        if (--core.delivering == 0) core.releaseEnded();
      }
      Delivering(const Delivering&) = delete;
      Delivering& operator=(const Delivering&) = delete;
    };

    template <class F>
    static void runGuarded(F& callback) noexcept {
      try {
        callback();
      } catch (...) {
        reportUncaughtError(std::current_exception());
      }
    }

    void deliver(Entry& entry, const Event& event) noexcept {
      try {
        switch (event.index()) {
          case 0:
            entry.listener.onData(std::get<0>(event));
            break;
          case 1:
            entry.listener.onError(std::get<1>(event));
            break;
          default:
            entry.listener.onDone();
            break;
        }
      } catch (...) {
        reportUncaughtError(std::current_exception());
      }
      if (event.index() == 2) entry.state->end();
    }

    void emit(Event event) {
      if (closed) throw std::logic_error("Cannot add an event to a closed stream.");
      if (event.index() == 2) closed = true;
      if (kind == StreamKind::singleSubscription && !listenedOnce) {
        buffered.push_back(std::move(event));
        return;
      }
      auto keepAlive = this->shared_from_this();
      Delivering delivery(*this);
      const std::size_t count = entries.size();
      for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<Entry> entry = entries[i];
        if (entry->state->isActive()) deliver(*entry, event);
      }
    }

    void close() {
      if (closed) return;
      emit(Event(std::in_place_index<2>, Done{}));
    }
  };

  std::shared_ptr<Core> core_;
};

// ---- Stream members -------------------------------------------------------------

namespace detail {
template <class T>
class FunctionSource final : public StreamSource<T> {
 public:
  FunctionSource(typename Stream<T>::Subscribe subscribe, bool broadcast)
      : subscribe_(std::move(subscribe)), broadcast_(broadcast) {}
  Subscription subscribe(StreamListener<T> listener) const override { return subscribe_(std::move(listener)); }
  bool isBroadcast() const noexcept override { return broadcast_; }

 private:
  typename Stream<T>::Subscribe subscribe_;
  bool broadcast_;
};
}  // namespace detail

namespace detail {
// The parts of a listener's guard that are the same for every event type
// (stream.cc): instantiated once instead of once per stream type.
bool guardIsActive(const std::weak_ptr<SubscriptionState>& guard) noexcept;
std::function<void(std::exception_ptr)> guardedOnError(std::weak_ptr<SubscriptionState> guard,
                                                       std::function<void(std::exception_ptr)> onError);
std::function<void()> guardedOnDone(std::weak_ptr<SubscriptionState> guard, std::function<void()> onDone);
// The listener's subscription: ending it ends `inner`, the source's own.
Subscription guardedSubscription(std::shared_ptr<SubscriptionState> guard, Subscription inner);
}  // namespace detail

template <class T>
Subscription Stream<T>::listen(std::function<void(const T&)> onData, std::function<void(std::exception_ptr)> onError,
                               std::function<void()> onDone) const {
  // The guard between producer and listener: it drops events once the
  // subscription has ended, so delivery stops at cancel() whatever the source,
  // and it keeps what the listener throws away from the producer.
  auto state = std::make_shared<detail::SubscriptionState>();
  std::weak_ptr<detail::SubscriptionState> weak = state;
  StreamListener<T> guarded{[weak, f = std::move(onData)](const T& value) noexcept {
                              if (!f || !detail::guardIsActive(weak)) return;
                              try {
                                f(value);
                              } catch (...) {
                                reportUncaughtError(std::current_exception());
                              }
                            },
                            detail::guardedOnError(weak, std::move(onError)),
                            detail::guardedOnDone(weak, std::move(onDone))};
  return detail::guardedSubscription(std::move(state), source_->subscribe(std::move(guarded)));
}

template <class T>
Stream<T> Stream<T>::fromSubscribe(Subscribe subscribe, bool broadcast) {
  return Stream(std::make_shared<detail::FunctionSource<T>>(std::move(subscribe), broadcast));
}

template <class T>
Stream<T> Stream<T>::fromValues(std::vector<T> values) {
  return fromSubscribe(
      [values = std::move(values)](StreamListener<T> l) {
        for (const auto& v : values) l.onData(v);
        l.onDone();
        return Subscription();
      },
      true);
}

template <class T>
Stream<T> Stream<T>::error(std::exception_ptr error) {
  return fromSubscribe(
      [error](StreamListener<T> l) {
        l.onError(error);
        l.onDone();
        return Subscription();
      },
      true);
}

template <class T>
Stream<T> Stream<T>::never() {
  return fromSubscribe([](StreamListener<T>) { return Subscription(); }, true);
}

// The forms nearly every layer uses are compiled once, in stream.cc.
extern template class Stream<bool>;
extern template class Stream<int>;
extern template class Stream<std::string>;
extern template class StreamController<bool>;
extern template class StreamController<int>;
extern template class StreamController<std::string>;

}  // namespace tarvex
