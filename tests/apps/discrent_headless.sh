#!/usr/bin/env bash
# The program starts the rental application in a fresh working folder
# without a screen, and says clearly what is missing without a database.
set -euo pipefail
program="$1" maker="$2"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/run"
mkdir -p "$dir/shop" "$dir/empty" "$dir/run" && chmod 700 "$dir/run"
python3 "$maker" --output "$dir/shop/moravine.db" >/dev/null
out=$("$program" --workdir "$dir/shop" --headless)
grep -q 'main window "Vessane音像出租管理系统" is open' <<<"$out" || { echo "unexpected: $out"; exit 1; }
if "$program" --workdir "$dir/empty" --headless 2>"$dir/err"; then echo "started without a database"; exit 1; fi
grep -q "ended during its start-up" "$dir/err" || { cat "$dir/err"; exit 1; }
unset DISPLAY WAYLAND_DISPLAY
if "$program" --workdir "$dir/shop" 2>"$dir/err"; then echo "started without a screen"; exit 1; fi
grep -q "no screen" "$dir/err" || { cat "$dir/err"; exit 1; }
