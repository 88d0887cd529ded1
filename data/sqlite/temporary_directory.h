// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace tarvex::sqlite {

/// Sets SQLite's folder for temporary files, the first time it is called in
/// the process; later calls change nothing. Call before the first connection
/// is opened (SQLite reads the setting unguarded).
void setTemporaryDirectoryOnce(const std::string& path);

}  // namespace tarvex::sqlite
