// SPDX-License-Identifier: MIT
#pragma once

namespace tarvex {

class WorkingTurnsDao;

}  // namespace tarvex
