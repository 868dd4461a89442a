#!/usr/bin/env bash
# make demo: builds the demo ACS database (embedded Firebird, no server) in
# demo/ and starts the workstation on it. Called after the build with the
# build folder as its argument.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
DEMO=demo

mkdir -p "$DEMO"
# Each program reads Velcora.INI from its own folder: the demo runs copies.
for program in Velcora Ostrand Lumbrik Tessarin Pomarel Hadrell Wintrop Yselde Brisgow Quellin; do
  if [ -x "$BUILD/bin/$program" ]; then
    cp -f "$BUILD/bin/$program" "$DEMO/"
  fi
done
# A fresh database every time: the ACS test schema, a few doors, user types
# and free cards, then the pass-office create script; Velcora.INI points at it.
"$BUILD"/tests/core/velcora_demo_db "$DEMO"
exec "$DEMO"/Velcora
