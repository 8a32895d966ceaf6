#!/usr/bin/env bash
# Set-up, build, prepare the working folder and start the rental application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
work="${DISCRENT_HOME:-$HOME/.local/share/discrent}"
mkdir -p "$work"
if [ -x build/bin/discrent ]; then
  exec build/bin/discrent --workdir "$work" "$@"
fi
echo "discrent is not built yet: only the host libraries exist so far." >&2
exit 1
