#!/usr/bin/env bash
# Runs one test program on an X display of its own, with a D-Bus session and
# the accessibility bus and bridge on, as on a desktop: CTest starts each test
# through this, so tests that run side by side never share a pointer, a
# keyboard focus or a window stack. The display and the bus end with the test.
#   own_display.sh <program> [arguments...]
set -euo pipefail

# Listing the tests needs no display.
for argument in "$@"; do
  [ "$argument" = --gtest_list_tests ] && exec "$@"
done

# Xvfb takes the first free display and writes its number to the descriptor
# given; it is stopped when this script ends, and by the kernel when this
# script is killed. It does not reset when its last client leaves: a test
# that starts the program again right after one ended would find the display
# closed while it resets.
exec 3< <(exec setpriv --pdeathsig TERM Xvfb -displayfd 1 -noreset -screen 0 1920x1080x24 -nolisten tcp 2>/dev/null)
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
read -r number <&3 || true
if [ -z "${number:-}" ]; then
  echo "own_display.sh: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$number"
unset XAUTHORITY WAYLAND_DISPLAY
# The toolkit's accessibility bridge: on unless NO_AT_BRIDGE is set. The
# session bus starts the accessibility bus (at-spi2-core) when it asks.
unset NO_AT_BRIDGE
status=0
dbus-run-session -- "$@" || status=$?
exit "$status"
