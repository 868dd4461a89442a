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
# The report templates the build put beside the programs.
cp -f "$BUILD"/bin/Template_*.xls "$DEMO"/ 2>/dev/null || true
# Two outside organisations' file-forms for the group load and extension.
FORMS="$DEMO/Файлы-формы"
mkdir -p "$FORMS"
soffice -env:UserInstallation="file://$PWD/$DEMO/.office-profile" --headless --convert-to xls \
  --outdir "$FORMS" tests/core/demo/forms/*.fods >/dev/null 2>&1 ||
  echo "the demo's file-forms were not made (no office?)" >&2
# The import tools' sample sheets and a photo folder named by personnel
# number; Tessarin and Lumbrik find their sheet and columns set.
IMPORT="$DEMO/Импорт"
mkdir -p "$IMPORT"
soffice -env:UserInstallation="file://$PWD/$DEMO/.office-profile" --headless --convert-to xls \
  --outdir "$IMPORT" tests/tools/demo/*.fods >/dev/null 2>&1 ||
  echo "the import tools' sample sheets were not made (no office?)" >&2
rm -rf "$IMPORT/Фото"
"$BUILD"/bin/velcora_demophotos "$IMPORT/Фото" 5001 5002 5003 5004! 6001 6002 6003! ||
  echo "the demo's photo folder was not made" >&2
# A fresh database every time: the ACS test schema, a few doors, user types
# and free cards, then the pass-office create script; Velcora.INI points at it.
# Its OperFactors names the network folder demo/update/, where the builder
# puts an update archive for "$DEMO"/Brisgow, started by hand.
rm -rf "$DEMO/update"
"$BUILD"/tests/core/velcora_demo_db "$DEMO"
# demo/move/: the demo database as the old one and its copy as after a
# reload into a new template (cards renumbered, passage log empty), with its
# own Velcora.INI, for the tools run after a move.
"$BUILD"/bin/velcora_demo_move "$DEMO"
for program in Yselde Hadrell; do
  if [ -x "$BUILD/bin/$program" ]; then
    cp -f "$BUILD/bin/$program" "$DEMO/move/"
  fi
done

# Velcora.INI is written by the builder above: the tools' sections follow,
# fresh every time.
LC_ALL=C awk '/^\[/ { skip = ($0 ~ /^\[(Tessarin|Lumbrik)\]/) } !skip' "$DEMO/Velcora.INI" >"$DEMO/Velcora.INI.new"
mv -f "$DEMO/Velcora.INI.new" "$DEMO/Velcora.INI"
{
  printf '\r\n[Tessarin]\r\nFEExc=%s\r\n' "$PWD/$IMPORT/staff.xls"
  printf '[Lumbrik]\r\nCETabN=1\r\nCEDec=2\r\nCEHex=3\r\nCEFn=4\r\nCESn=5\r\nCEMn=6\r\nCEDep=7\r\nCEJob=8\r\nCEBrs=9\r\nCELevel=10\r\nCEStr=2\r\n'
} | iconv -f UTF-8 -t CP1251 >>"$DEMO/Velcora.INI"

# Scanners: SANE's test backend only, in a private configuration; its
# picture is a colour pattern.
mkdir -p "$DEMO/sane"
echo test >"$DEMO/sane/dll.conf"
cat >"$DEMO/sane/test.conf" <<'CONF'
number_of_devices 1
mode Color
resolution 100.0
test-picture "Color pattern"
geometry_quant 0.0
CONF
export SANE_CONFIG_DIR="$PWD/$DEMO/sane"

# The ACS server's service: the listener program on 127.0.0.1 at the
# workstation's default port (the demo's COMPTAB names the loopback host).
# The card numbers of the notices it takes go to demo/acslistener.log.
: >"$DEMO"/acslistener.err
"$BUILD"/bin/velcora_acslistener --log "$DEMO"/acslistener.log 2>>"$DEMO"/acslistener.err &
LISTENER=$!
# The card reader's port: a pseudo-terminal at demo/reader (the demo's
# Velcora.INI names it), so every window that reads cards opens it and takes
# codes typed by hand.
: >"$DEMO"/demoreader.err
"$BUILD"/bin/velcora_demoreader "$DEMO"/reader 2>>"$DEMO"/demoreader.err &
READER=$!
trap 'kill "$LISTENER" "$READER" 2>/dev/null || true' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
for _ in $(seq 100); do
  grep -q '^listening' "$DEMO"/acslistener.err && grep -q '^reader' "$DEMO"/demoreader.err && break
  kill -0 "$LISTENER" 2>/dev/null || break
  sleep 0.1
done
grep -q '^listening' "$DEMO"/acslistener.err ||
  echo "ACS listener did not start: $(cat "$DEMO"/acslistener.err)" >&2
grep -q '^reader' "$DEMO"/demoreader.err ||
  echo "the demo's card reader port is missing: $(cat "$DEMO"/demoreader.err)" >&2

"$DEMO"/Velcora
