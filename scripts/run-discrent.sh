#!/usr/bin/env bash
# Set-up, build, prepare the shop's working folder and start the rental
# application. The folder is $DISCRENT_HOME, else ~/.local/share/discrent.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
work="${DISCRENT_HOME:-$HOME/.local/share/discrent}"
mkdir -p "$work"
# The database is made on the first start and kept afterwards.
if [ ! -e "$work/moravine.db" ]; then
  python3 data/rental/make_db.py --output "$work/moravine.db"
fi
# The menu pictures and the help file lie beside the database.
for f in data/rental/icons/*.bmp; do
  [ -e "$f" ] && [ ! -e "$work/$(basename "$f")" ] && cp "$f" "$work/"
done
if [ -d data/rental/help/vmoravine.chm ] && [ ! -e "$work/vmoravine.chm" ]; then
  cp -r data/rental/help/vmoravine.chm "$work/"
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run-discrent: there is no screen here, so only the start-up runs." >&2
  exec build/bin/discrent --workdir "$work" --headless
fi
exec build/bin/discrent --workdir "$work" "$@"
