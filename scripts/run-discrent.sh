#!/usr/bin/env bash
# Set-up, build, prepare the working folder and start the rental application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
work="${DISCRENT_HOME:-$HOME/.local/share/discrent}"
mkdir -p "$work"
# The working folder holds the database; make it on the first start.
if [ ! -e "$work/moravine.db" ]; then
  python3 data/rental/make_db.py --output "$work/moravine.db"
fi
if [ -x build/bin/discrent ]; then
  exec build/bin/discrent --workdir "$work" "$@"
fi
echo "discrent is not built yet: only the host libraries exist so far." >&2
exit 1
