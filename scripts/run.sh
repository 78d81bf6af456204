#!/usr/bin/env bash
# Installs what is missing, builds, installs the program into its program
# folder ($TESSELMAR_HOME, or $HOME/Tesselmar; its private database server is
# prepared there on first use) and starts it from there. The club's data
# lives in that folder's AppData, never inside build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
"$root/scripts/install-program.sh"
home=${TESSELMAR_HOME:-"$HOME/Tesselmar"}
exec "$home/tesselmar" "$@"
