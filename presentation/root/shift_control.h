// SPDX-License-Identifier: MIT
#pragma once
// The working-turn control of the bars and the drawer: the pill's texts and
// what a tap opens.

#include <optional>
#include <string>

#include "data/tables/working_turns.h"
#include "presentation/root/open_working_turn.h"

namespace tarvex {

struct ShiftPillState {
  bool open = false;
  std::string label;     // sTurnoActivo / sTurnoCerrado
  std::string tooltip;   // the bar's button: sCerrarTurno / sAbrirTurno
  std::string hint;      // the drawer's subtitle: sTocaParaCerrarTurno / sTocaParaAbrirTurno
  std::string buttonIcon;  // a closed padlock closes the turn, an open one opens it
  bool operator==(const ShiftPillState&) const = default;
};
ShiftPillState shiftPillState(const std::optional<WorkingTurn>& turn);

/// What a tap on the control opens, decided on the turn read at the tap.
enum class ShiftAction { openTurn, closeTurn };
inline ShiftAction shiftAction(const std::optional<WorkingTurn>& turn) {
  return isTurnOpen(turn) ? ShiftAction::closeTurn : ShiftAction::openTurn;
}

}  // namespace tarvex
