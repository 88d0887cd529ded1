// SPDX-License-Identifier: MIT
#include "presentation/comandas/comanda_elapsed.h"

#include <ctime>

namespace tarvex {

// Turns an order's age into badge text with an overdue flag, and supplies the clock and the
// counter that time the badge refreshes. comandaElapsed hands over to formatComandaMoment once the
// age reaches 24 hours. The ticker schedules on the clock from comandasClockProvider, so
// overriding that provider drives the ticks as well.
ComandaElapsed comandaElapsed(DateTime createdAt, DateTime now) {
  const std::int64_t micros = now.microsecondsSinceEpoch() - createdAt.microsecondsSinceEpoch();
  const std::int64_t minutes = micros / (60LL * 1000000LL);  // toward zero
  const std::int64_t hours = minutes / 60;
  ComandaElapsed elapsed;
  // Compares whole minutes: 14 min 59 s is not overdue, 15 min is.
  elapsed.overdue = minutes >= kComandaOverdueMinutes;
  if (minutes < 1) {
    elapsed.text = "ahora";
  } else if (hours < 1) {
    elapsed.text = "hace " + std::to_string(minutes) + " min";
  } else if (hours < 24) {
    elapsed.text = "hace " + std::to_string(hours) + " h";
  } else {
    elapsed.text = formatComandaMoment(createdAt, "%d/%m %H:%M");
  }
  return elapsed;
}

std::string formatComandaMoment(DateTime moment, const char* pattern) {
  const std::time_t seconds = static_cast<std::time_t>(moment.secondsSinceEpoch());
  std::tm parts{};
  localtime_r(&seconds, &parts);
  char text[64];
  const std::size_t length = std::strftime(text, sizeof text, pattern, &parts);
  // strftime returns 0 when the result and its terminator do not fit the buffer, which gives an
  // empty string here.
  return std::string(text, length);
}

const Provider<std::shared_ptr<Clock>> comandasClockProvider([](Ref&) { return systemClock(); },
                                                             {.name = "comandasClockProvider"});

const StreamProvider<int> comandasElapsedTickerProvider(
    [](Ref& ref) -> Stream<int> {
      std::shared_ptr<Clock> clock = ref.watch(comandasClockProvider);
      return Stream<int>::fromSubscribe(
          [clock](StreamListener<int> listener) {
            // Created per subscription and shared with the scheduled callback, so each listener
            // counts from 0.
            auto count = std::make_shared<int>(0);
            listener.onData(0);
            return clock->schedule(
                kComandaElapsedTick, [listener, count] { listener.onData(++*count); }, true);
          },
          true);
    },
    {.autoDispose = true, .name = "comandasElapsedTickerProvider"});

}  // namespace tarvex
