// SPDX-License-Identifier: MIT
// A loadable library that is not an application image: it has no entry point.
int tarvex_not_an_entry_point(void) { return 0; }
