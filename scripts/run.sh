#!/usr/bin/env bash
# Installs what is missing, builds the program (not its tests and benches) and starts it; arguments
# are passed to the program.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bash "$here/install-deps.sh"
bash "$here/build.sh" --target tarvok
exec "$here/../build/app/tarvok" "$@"
