// SPDX-License-Identifier: MIT
#pragma once
// The kinds of provider, all declared once at namespace scope and used with
// a ProviderContainer or a Ref:
//
//   Provider<T>          computed: build(Ref&) -> T
//   FutureProvider<T>    build(Ref) -> Task<T>; gives AsyncValue<T>. The build
//                        takes its Ref by value: a coroutine build suspends and
//                        resumes after the caller's frame is gone.
//   StreamProvider<T>    build(Ref&) -> Stream<T>; gives AsyncValue<T> (latest event)
//   NotifierProvider<N>  build(Ref&) -> std::shared_ptr<N>, N a Notifier<State>;
//                        gives N::State; `.notifier()` gives the std::shared_ptr<N>
//   Family<P, Arg>       family(arg) is a provider of kind P, one entry per
//                        argument value (std::hash + == on Arg); builds take
//                        (Ref&, const Arg&), a future family's (Ref, Arg)
//
// A provider is kept alive unless built with ProviderOptions{.autoDispose = true}.
// Overrides for tests: `provider.overrideWith(build)`, `provider.overrideWithValue(v)`
// (computed providers), `family.overrideWith(build(Ref&, const Arg&))`.
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <type_traits>
#include <utility>

#include "core/async/completion.h"
#include "core/async/spawn.h"
#include "core/async/task.h"
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"
#include "core/providers/provider_container.h"
#include "core/streams/stream.h"
#include "core/values/value_type.h"

namespace tarvex {

struct ProviderOptions {
  bool autoDispose = false;
  std::string name = {};  // for errors and logs
};

namespace detail {

// The stored value of an entry and the step that builds it.
template <class V>
class ValueElement final : public Element {
 public:
  using BuildInto = std::function<void(ValueElement&, Ref&)>;
  ValueElement(ProviderContainer& c, ProviderKey key, const ProviderOptions& options, BuildInto build)
      : Element(c, std::move(key), options.autoDispose, options.name), build_(std::move(build)) {}

  // The value; rethrows the build's error.
  const V& get() const {
    rethrowBuildError();
    return *value_;
  }
  // Sets the value; after the build, also tells listeners and dependants.
  void set(V value) {
    value_ = std::move(value);
    valueChanged();
  }

 protected:
  void create(Ref& ref) override { build_(*this, ref); }
  void clear() noexcept override { value_.reset(); }

 private:
  BuildInto build_;
  std::optional<V> value_;
};

template <class A>
struct FamilyArgOf final : FamilyArg {
  explicit FamilyArgOf(A v) : value(std::move(v)) {}
  A value;
  std::size_t hash() const override { return valueHash(value); }
  bool equals(const FamilyArg& other) const override {
    auto* same = dynamic_cast<const FamilyArgOf*>(&other);
    return same && same->value == value;
  }
};

// Stops the scope when the build is disposed (provider.cc: the same for every kind).
void stopOnDispose(Ref& ref, std::shared_ptr<AsyncScope> scope);

// ---- Kinds: what a build returns, what is stored, what a watch gives --------------

// Each kind states how its build is called: most run to their end inside the
// call and take the build's Ref by reference.
template <class R>
struct SynchronousBuild {
  using Build = std::function<R(Ref&)>;
  template <class Arg>
  using FamilyBuild = std::function<R(Ref&, const Arg&)>;
};

template <class T>
struct ComputedKind : SynchronousBuild<T> {
  using Result = T;
  using Value = T;
  using Exposed = T;
  using Build = typename SynchronousBuild<T>::Build;
  static constexpr bool watchesValue = true;
  static void buildInto(ValueElement<Value>& e, Ref& ref, const Build& build) {
    e.set(build(ref));
  }
  static Exposed expose(const Value& v) { return v; }
};

template <class T>
struct FutureKind {
  using Result = Task<T>;
  using Value = AsyncValue<T>;
  using Exposed = AsyncValue<T>;
  // By value: the task outlives the call that starts it.
  using Build = std::function<Result(Ref)>;
  template <class Arg>
  using FamilyBuild = std::function<Result(Ref, Arg)>;
  static constexpr bool watchesValue = true;
  static void buildInto(ValueElement<Value>& e, Ref& ref, const Build& build) {
    e.set(Value::loading());
    std::optional<Task<T>> started;
    try {
      started.emplace(build(ref));
    } catch (...) {
      e.set(Value::error(std::current_exception()));
      return;
    }
    auto scope = std::make_shared<AsyncScope>();
    stopOnDispose(ref, scope);
    // The build's Ref tells whether this build is still the current one.
    scope->spawn([](Task<T> task, ValueElement<Value>* element, Ref self) -> Task<void> {
      std::optional<Value> outcome;
      try {
        outcome.emplace(Value::data(co_await std::move(task)));
      } catch (const OperationCancelled&) {
        throw;
      } catch (...) {
        outcome.emplace(Value::error(std::current_exception()));
      }
      if (self.isAlive()) element->set(std::move(*outcome));
    }(std::move(*started), &e, ref));
  }
  static Exposed expose(const Value& v) { return v; }
};

template <class T>
struct StreamKind : SynchronousBuild<Stream<T>> {
  using Result = Stream<T>;
  using Value = AsyncValue<T>;
  using Exposed = AsyncValue<T>;
  using Build = typename SynchronousBuild<Stream<T>>::Build;
  static constexpr bool watchesValue = true;
  static void buildInto(ValueElement<Value>& e, Ref& ref, const Build& build) {
    e.set(Value::loading());
    auto* element = &e;
    // A stream that cannot even be made (a live query with no connection)
    // is this provider's error, as a failing stream's would be.
    std::optional<Stream<T>> stream;
    try {
      stream.emplace(build(ref));
    } catch (...) {
      e.set(Value::error(std::current_exception()));
      return;
    }
    ref.cancelOnDispose(stream->listen([element](const T& v) { element->set(Value::data(v)); },
                                        [element](std::exception_ptr error) { element->set(Value::error(error)); }));
  }
  static Exposed expose(const Value& v) { return v; }
};

template <class N>
struct NotifierKind : SynchronousBuild<std::shared_ptr<N>> {
  using Result = std::shared_ptr<N>;
  using Value = std::shared_ptr<N>;
  using Exposed = typename N::State;
  using Build = typename SynchronousBuild<std::shared_ptr<N>>::Build;
  static constexpr bool watchesValue = true;
  static void buildInto(ValueElement<Value>& e, Ref& ref, const Build& build) {
    std::shared_ptr<N> notifier = build(ref);
    if (!notifier) throw std::logic_error("A notifier provider built no notifier");
    e.set(notifier);
    auto* element = &e;
    auto replayed = std::make_shared<bool>(false);
    // The first event is the replay of the current state.
    ref.cancelOnDispose(notifier->stream().listen([element, replayed](const auto&) {
      if (!*replayed) {
        *replayed = true;
        return;
      }
      element->set(element->get());
    }));
  }
  static Exposed expose(const Value& v) { return v->state(); }
};

// `.notifier()` of a notifier provider: the same entry, watched for its
// object only (a new state does not rebuild the watcher).
template <class N>
struct NotifierObjectKind : NotifierKind<N> {
  using Exposed = std::shared_ptr<N>;
  static constexpr bool watchesValue = false;
  static Exposed expose(const typename NotifierKind<N>::Value& v) { return v; }
};

template <class Kind>
struct IsNotifierKind : std::false_type {};
template <class N>
struct IsNotifierKind<NotifierKind<N>> : std::true_type {
  using Notifier = N;
};

template <class Build>
struct Definition {
  Build build;
  ProviderOptions options;
};

}  // namespace detail

template <class Kind>
class BasicProvider {
 public:
  using Result = typename Kind::Result;
  using Value = typename Kind::Value;
  using Exposed = typename Kind::Exposed;
  using Build = typename Kind::Build;
  template <class Arg>
  using FamilyBuild = typename Kind::template FamilyBuild<Arg>;
  static constexpr bool watchesValue = Kind::watchesValue;

  explicit BasicProvider(Build build, ProviderOptions options = {})
      : definition_(std::make_shared<detail::Definition<Build>>(detail::Definition<Build>{std::move(build),
                                                                                          std::move(options)})),
        key_{definition_.get(), nullptr} {}

  const detail::ProviderKey& key() const noexcept { return key_; }

  Override overrideWith(Build build) const { return Override{key_, false, std::any(std::move(build))}; }
  Override overrideWithValue(Result value) const
    requires std::is_same_v<Kind, detail::ComputedKind<Result>>
  {
    return overrideWith([value](Ref&) { return value; });
  }

  // For notifier providers: the notifier object itself.
  auto notifier() const
    requires detail::IsNotifierKind<Kind>::value
  {
    using N = typename detail::IsNotifierKind<Kind>::Notifier;
    return BasicProvider<detail::NotifierObjectKind<N>>(definition_, key_, resolve_);
  }

  // Used by the container.
  std::unique_ptr<detail::Element> createElement(ProviderContainer& container, const Override* replacement) const {
    Build build = definition_->build;
    if (replacement) build = resolve_ ? resolve_(*replacement) : std::any_cast<Build>(replacement->build);
    return std::make_unique<detail::ValueElement<Value>>(
        container, key_, definition_->options,
        [build = std::move(build)](detail::ValueElement<Value>& e, Ref& ref) { Kind::buildInto(e, ref, build); });
  }
  static Exposed expose(detail::Element& element) {
    return Kind::expose(static_cast<detail::ValueElement<Value>&>(element).get());
  }

 private:
  template <class>
  friend class BasicProvider;
  template <class, class>
  friend class Family;
  using Resolve = std::function<Build(const Override&)>;

  BasicProvider(std::shared_ptr<const detail::Definition<Build>> definition, detail::ProviderKey key, Resolve resolve)
      : definition_(std::move(definition)), key_(std::move(key)), resolve_(std::move(resolve)) {}

  std::shared_ptr<const detail::Definition<Build>> definition_;
  detail::ProviderKey key_;
  Resolve resolve_;  // set for family members
};

template <class T>
using Provider = BasicProvider<detail::ComputedKind<T>>;
template <class T>
using FutureProvider = BasicProvider<detail::FutureKind<T>>;
template <class T>
using StreamProvider = BasicProvider<detail::StreamKind<T>>;
template <class N>
using NotifierProvider = BasicProvider<detail::NotifierKind<N>>;

// Providers of kind P keyed by an argument; equal arguments share one entry.
template <class P, class Arg>
class Family {
 public:
  using Result = typename P::Result;
  using Build = typename P::template FamilyBuild<Arg>;

  explicit Family(Build build, ProviderOptions options = {})
      : shared_(std::make_shared<Shared>(Shared{std::move(build), std::move(options)})) {}

  P operator()(Arg arg) const {
    auto holder = std::make_shared<const detail::FamilyArgOf<Arg>>(arg);
    // `auto&&`: a Ref& for most kinds, the Ref itself for a future build.
    auto definition = std::make_shared<detail::Definition<typename P::Build>>(detail::Definition<typename P::Build>{
        [shared = shared_, holder](auto&& ref) { return shared->build(std::forward<decltype(ref)>(ref), holder->value); },
        shared_->options});
    auto resolve = [holder](const Override& o) -> typename P::Build {
      if (!o.wholeFamily) return std::any_cast<typename P::Build>(o.build);
      auto build = std::any_cast<Build>(o.build);
      return [build, holder](auto&& ref) { return build(std::forward<decltype(ref)>(ref), holder->value); };
    };
    return P(std::move(definition), detail::ProviderKey{shared_.get(), holder}, std::move(resolve));
  }

  Override overrideWith(Build build) const {
    return Override{detail::ProviderKey{shared_.get(), nullptr}, true, std::any(std::move(build))};
  }
  const void* familyIdentity() const noexcept { return shared_.get(); }

 private:
  struct Shared {
    Build build;
    ProviderOptions options;
  };
  std::shared_ptr<const Shared> shared_;
};

// The first data (or error) of a future or stream provider, for code that
// needs the value itself: `co_await firstResult(container, userProvider)`.
template <class P>
auto firstResult(ProviderContainer& container, P provider)
    -> Task<std::remove_cvref_t<decltype(std::declval<typename P::Exposed>().value())>> {
  using T = std::remove_cvref_t<decltype(std::declval<typename P::Exposed>().value())>;
  typename P::Exposed now = container.read(provider);
  if (!now.isLoading()) co_return now.value();
  Completer<T> result;
  Subscription subscription = container.listen(provider, [result](const typename P::Exposed& v) {
    if (v.hasValue()) result.complete(v.value());
    if (v.hasError()) result.fail(v.error());
  });
  co_return co_await result.task();
}

}  // namespace tarvex
