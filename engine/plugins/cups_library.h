// SPDX-License-Identifier: MIT
#pragma once
// libcups, opened by the first call that needs a print server instead of
// with the program: with the TLS, Kerberos and DNS-SD libraries it brings,
// it would cost every start megabytes of memory and milliseconds of loading
// that only printing uses.
#include <cups/cups.h>

#include <string>

namespace engine_plugins {

struct CupsLibrary {
  decltype(&::httpConnect2) httpConnect2;
  decltype(&::httpSetTimeout) httpSetTimeout;
  decltype(&::httpClose) httpClose;
  decltype(&::cupsServer) cupsServer;
  decltype(&::ippPort) ippPort;
  decltype(&::cupsEncryption) cupsEncryption;
  decltype(&::cupsGetDests2) cupsGetDests2;
  decltype(&::cupsGetNamedDest) cupsGetNamedDest;
  decltype(&::cupsFreeDests) cupsFreeDests;
  decltype(&::cupsGetOption) cupsGetOption;
  decltype(&::cupsAddOption) cupsAddOption;
  decltype(&::cupsFreeOptions) cupsFreeOptions;
  decltype(&::cupsPrintFile2) cupsPrintFile2;
  decltype(&::cupsLastErrorString) cupsLastErrorString;
};

// The library, opened once (from any thread) and kept; nullptr, with the
// reason in `why`, when this system has none that can be used.
const CupsLibrary* cupsLibrary(std::string& why);

}  // namespace engine_plugins
