// SPDX-License-Identifier: MIT
#pragma once
// The strict readings of command data are shared with the replica and live in
// network/sync; this name stays for the server files that still include it.
#include "network/sync/command_data.h"
