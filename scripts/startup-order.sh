#!/usr/bin/env bash
# Writes app/startup-order.ld: the application image's functions that run
# while the program starts (a first launch and a later one, up to the first
# screen and its background work), which the release link places together at
# the head of the image's code. Starting then touches a few megabytes of the
# code instead of pages spread over all of it.
#
#   scripts/startup-order.sh [release build dir]      (default build/release)
#
# Run it again when start-up changes much. A name the code no longer has is
# harmless, and a function missing from the list only stays where the linker
# puts it. Needs valgrind, xdotool and Xvfb (xvfb-run) when no display is set.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
program="$build/bundle/tarvexpos"
[[ -x $program ]] || { echo "no $program: build the release bundle first" >&2; exit 1; }
for tool in valgrind xdotool python3; do
  command -v "$tool" >/dev/null || { echo "$tool is needed (Debian: apt-get install $tool)" >&2; exit 1; }
done
if [[ -z ${DISPLAY:-} ]]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home="$work/home"
mkdir -p "$home/data" "$home/config" "$home/cache"

# One start under callgrind, recorded until the first screen has settled.
record_start() {
  HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
    valgrind --tool=callgrind --demangle=no --compress-strings=no --compress-pos=no \
    --callgrind-out-file="$1" "$program" </dev/null >/dev/null 2>>"$work/valgrind.log" &
  local pid=$! shown=""
  for _ in $(seq 600); do
    if xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then shown=yes; break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
  [[ -n $shown ]] || { cat "$work/valgrind.log" >&2; echo "the program showed no window" >&2; exit 1; }
  # The first screen's background work (the database's opening, the trim
  # after the first frame) runs some twenty times slower under callgrind.
  sleep 20
  kill -TERM "$pid"
  wait "$pid" || true
}

record_start "$work/first.out"
record_start "$work/later.out"

python3 - "$build/bundle/lib/libapp.so" "$work/first.out" "$work/later.out" >app/startup-order.ld <<'EOF'
import re
import subprocess
import sys

# Code that runs while the image is being loaded (its static constructors) is
# recorded under an unknown object ("???"): its functions are taken too when
# the image has them.
names = set()
for path in sys.argv[2:]:
    image = False
    with open(path) as out:
        for line in out:
            if line.startswith("ob="):
                image = line.rstrip("\n").endswith(("/libapp.so", "???"))
            elif image and line.startswith("fn="):
                # A recursive call's name carries a "'<depth>" suffix.
                names.add(re.sub(r"'\d+$", "", line[3:].strip()))

# A function has a name for each of its aliases (a constructor's complete and
# base object forms share their code), and its section is named after one of
# them, not always the one the profile shows: each alias is listed.
aliases = {}
at = {}
nm = subprocess.run(["nm", "--defined-only", sys.argv[1]], capture_output=True, text=True, check=True)
for line in nm.stdout.splitlines():
    fields = line.split()
    if len(fields) == 3 and fields[1] in "tTwW":
        at[fields[2]] = fields[0]
        aliases.setdefault(fields[0], []).append(fields[2])
symbol = re.compile(r"^[A-Za-z_][A-Za-z0-9_.$]*$")
sections = set()
for name in set(alias for name in names if name in at for alias in aliases[at[name]]):
    if not symbol.match(name):
        continue
    # The cold part of a split function is in the function's unlikely section.
    sections.add(".text.unlikely." + name[: -len(".cold")] if name.endswith(".cold") else ".text." + name)

print("/* Written by scripts/startup-order.sh: the functions that run while the")
print("   program starts, placed together ahead of the rest of the code. */")
print("SECTIONS")
print("{")
print("  .text.first_screen :")
print("  {")
# The static initialisers all run while the image is loaded; the compiler
# puts them in sections of their own, named apart from the other functions'.
print("    *(.text.startup .text.startup.*)")
for section in sorted(sections):
    print("    *(" + section + ")")
print("  }")
print("}")
print("INSERT BEFORE .text;")
EOF
echo "app/startup-order.ld: $(grep -c '^    \*(' app/startup-order.ld) functions"
