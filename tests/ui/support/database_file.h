// SPDX-License-Identifier: MIT
#pragma once
// Reads the program's database file from outside, as it runs.
#include <string>
#include <vector>

namespace tarvex::uitest {

// The first column of every row of `sql`, read without changing the file;
// empty when the file cannot be read yet.
std::vector<std::string> readDatabaseColumn(const std::string& path, const char* sql);

}  // namespace tarvex::uitest
