#!/usr/bin/env bash
# Installs the built program into the program folder, outside the build:
# $TESSELMAR_HOME, or $HOME/Tesselmar. The program files are replaced (by
# rename, so even a running copy is safe); AppData - the database, photos,
# logos and backups - is never touched by a rebuild. tesselmar-setup then
# prepares the private database server when the folder has none yet (it
# leaves an existing database as it is).
#
#   [TESSELMAR_HOME=…] [TESSELMAR_PORT=…] scripts/install-program.sh [BUILT_BIN_FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
built=${1:-"$root/build/bin"}
home=${TESSELMAR_HOME:-"$HOME/Tesselmar"}

for program in tesselmar tesselmar-setup; do
  if [ ! -x "$built/$program" ]; then
    echo "install-program: $built/$program is missing; build first (scripts/build.sh)" >&2
    exit 1
  fi
done

mkdir -p "$home"
for program in tesselmar tesselmar-setup; do
  cp "$built/$program" "$home/.$program.new"
  mv -f "$home/.$program.new" "$home/$program"
done

# TESSELMAR_PORT: the port a new installation's server listens on (3307).
"$home/tesselmar-setup" "$home" ${TESSELMAR_PORT:+--port "$TESSELMAR_PORT"}
echo "install-program: the program and its data are in $home"
