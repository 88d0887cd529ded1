// SPDX-License-Identifier: MIT
#pragma once

namespace tarvex {

class ProductsDao;
class WorkingTurnsDao;

}  // namespace tarvex
