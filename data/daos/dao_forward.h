// SPDX-License-Identifier: MIT
#pragma once

namespace tarvex {

class ComandasDao;
class ProductsDao;
class WorkingTurnsDao;

}  // namespace tarvex
