#!/usr/bin/env bash
# The Windows till as its users get it, under Wine: the installer built by scripts/windows-till is run
# silently in the throw-away prefix of wine_start.sh, then
#   1. the scripted sale (the Windows walk-through, beside the installed till so that it loads the
#      installed data/app.dll and Qt) signs in to a demo back office on loopback, takes Awa's code,
#      sells three products paid in dollars and prints through winspool into the private CUPS capture
#      of cups_start.sh; the receipt must be byte for byte the one the Linux walk-through prints for the
#      same sale at the same (demo) time but for the ticket number (from the sale's random id), and the
#      back office must hold the sale of that number;
#   2. the installed brindovel.exe starts on its own and shows its window; its files go to the user's
#      application data, none into the installation folder;
#   3. installing again while the till runs closes it first;
#   4. without data/app.dll the executable ends with exit code 1, says why on standard error, and
#      shows the user a message box;
#   5. the silent uninstall removes the installed files and shortcuts and keeps the merchant's data.
# Screenshots land in OUTPUT (scripts/test: .demo/walkthrough-windows/).
#
# usage: till_under_wine.sh CUPS_STATE WINE_STATE LINUX_BUILD WINDOWS_BUILD OUTPUT
# Exit 77 (skipped) when the Windows till was not built, because the Windows libraries are not there.
set -euo pipefail
cups_state=$1
wine_state=$2
linux_build=$(realpath "$3")
windows_build=$(realpath -m "$4")
output=$(realpath -m "$5")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

installer=$(find "$windows_build" -maxdepth 1 -name 'brindovel-setup-*.exe' 2>/dev/null | head -1)
if [ -z "$installer" ] || [ ! -f "$windows_build/bin/till-walkthrough.exe" ]; then
  echo "Windows till not tested: the Windows libraries are not built (scripts/windows-libraries, about 50 min on 2 cores, once per machine; then scripts/test builds the installer)"
  exit 77
fi

# shellcheck disable=SC1091
source "$wine_state/env"
unset WAYLAND_DISPLAY
export CUPS_SERVER
CUPS_SERVER=$(cat "$cups_state/cups-server")
capture=$(cat "$cups_state/capture-brindovel-wine")
work=$(mktemp -d /tmp/brindovel-till-wine.XXXXXX)
backoffice_pid=""
till_pid=""
cleanup() {
  [ -z "$backoffice_pid" ] || kill "$backoffice_pid" 2>/dev/null || true
  # A till left running by a failed step would hold the test's output open.
  [ -z "$till_pid" ] || kill "$till_pid" 2>/dev/null || true
  "$WINE" taskkill /f /im brindovel.exe > /dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
rm -rf "$output"
mkdir -p "$output"

say() { echo "till_under_wine: $*"; }
fail() { echo "till_under_wine: FAILED: $*" >&2; exit 1; }
windows_path() { "$WINE" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
# The X window of that name, once it is shown (mapped), else nothing.
shown_window() { xwininfo -root -tree 2>/dev/null | grep -F "\"$1\"" | grep -v ' 1x1+' | head -1; }
screenshot() { xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$output/$1.png" 2>/dev/null; }
wait_for() { # SECONDS DESCRIPTION COMMAND...: until COMMAND succeeds
  local limit=$1 what=$2; shift 2
  local tries=$((limit * 10))
  until "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "$what (waited $limit s)"
    sleep 0.1
  done
}

# The same demo time in both runs, so that the two receipts carry the same date.
export BRINDOVEL_DEMO_TIME=2026-03-14T10:30:00.000

# --- The Linux walk-through's receipt, the reference ----------------------------------------------------
say "the Linux walk-through, for the reference receipt"
BRINDOVEL_BUILD_DIR=$linux_build "$root/scripts/walkthrough" "$work/linux" > "$work/linux.out" 2>&1 ||
  { cat "$work/linux.out" >&2; fail "the Linux walk-through did not pass"; }
linux_ticket=$(find "$work/linux" -name '*-ticket-1.escpos' | head -1)
[ -s "$linux_ticket" ] || fail "the Linux walk-through left no receipt"

# --- Install ------------------------------------------------------------------------------------------
say "installing $(basename "$installer") silently"
"$WINE" "$installer" /S > "$work/install.log" 2>&1 || fail "the installer ended with code $?"
appdata_local=$("$WINE" cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
appdata=$("$WINE" cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
installed=$("$WINE" winepath -u "$appdata_local\\Programs\\Brindovel POS" 2>/dev/null)
user_data=$("$WINE" winepath -u "$appdata\\Brindovel\\brindovel" 2>/dev/null)
start_menu=$("$WINE" winepath -u "$appdata\\Microsoft\\Windows\\Start Menu\\Programs" 2>/dev/null)
for file in brindovel.exe data/app.dll uninstall.exe Qt6Core.dll platforms/qwindows.dll libstdc++-6.dll; do
  [ -f "$installed/$file" ] || fail "$file is not in the installation folder $installed"
done
[ -f "$start_menu/Brindovel POS.lnk" ] || fail "no Start menu shortcut in $start_menu"
say "installed in $installed, with its Start menu shortcut"

# --- 1. The scripted sale through the installed till ----------------------------------------------------
cp "$windows_build/bin/till-walkthrough.exe" "$installed/"
# Qt's test library, which the walk-through uses and the till does not ship.
qt_bin=""
IFS=';' read -r -a library_dirs <<< "$("$root/scripts/windows-libraries" --prefix-path)"
for dir in "${library_dirs[@]}"; do [ -f "$dir/bin/Qt6Test.dll" ] && qt_bin=$dir/bin; done
[ -n "$qt_bin" ] || fail "Qt6Test.dll not found among the Windows libraries"
cp "$qt_bin/Qt6Test.dll" "$installed/"

"$linux_build/bin/backoffice" --port 0 --data "$work/backoffice" --port-file "$work/backoffice.port" --quiet \
  > "$work/backoffice.log" 2>&1 &
backoffice_pid=$!
wait_for 10 "the demo back office did not start" test -s "$work/backoffice.port"

home=$work/home
mkdir -p "$home/support"
printf '{"usb_printer_name": "brindovel-wine", "usb_printer_width_mm": 80}\n' > "$home/support/preferences.json"
jobs_before=$(find "$capture" -name 'job-*.bin' | wc -l)
say "the walk-through under Wine"
status=0
# The scripted sale takes under a minute; a process that does not end is a failure of its own.
BRINDOVEL_HOME=$(windows_path "$home") timeout 300 "$WINE" "$installed/till-walkthrough.exe" \
  "--out=$(windows_path "$output")" "--site-root=http://127.0.0.1:$(cat "$work/backoffice.port")" \
  > "$work/walkthrough.out" 2> "$output/walkthrough.log" || status=$?
grep '^walkthrough: ' "$output/walkthrough.log" | tail -1 || true
[ "$status" -ne 124 ] || fail "the Windows walk-through did not end within 5 min (see $output/walkthrough.log)"
[ "$status" -eq 0 ] || fail "the Windows walk-through ended with code $status (see $output/walkthrough.log)"
receipt=$capture/job-$((jobs_before + 1)).bin
wait_for 30 "no receipt reached the printer's capture" test -s "$receipt"
cp "$receipt" "$output/receipt.escpos"
"$linux_build/bin/escpos-render" --paper=80 "$receipt" "$output/receipt.png" 2>/dev/null || true
# The ticket number is the start of the sale's random id: the same in neither run, the same length in
# both. The Windows one must be the sale the back office holds; the rest must match byte for byte.
ticket_number=$(grep -ao 'TKT-[0-9A-F]\{8\}' "$receipt" | head -1)
[ -n "$ticket_number" ] || fail "no ticket number on the receipt printed under Windows"
grep -rqai -- "${ticket_number#TKT-}" "$work/backoffice" ||
  fail "the back office holds no sale numbered $ticket_number"
LC_ALL=C sed 's/TKT-[0-9A-F]\{8\}/TKT-XXXXXXXX/' "$linux_ticket" > "$work/linux-ticket.masked"
LC_ALL=C sed 's/TKT-[0-9A-F]\{8\}/TKT-XXXXXXXX/' "$receipt" > "$work/windows-ticket.masked"
cmp "$work/linux-ticket.masked" "$work/windows-ticket.masked" ||
  fail "the receipt printed under Windows differs from the Linux one ($(stat -c %s "$receipt") against $(stat -c %s "$linux_ticket") bytes)"
say "receipt through winspool: $(stat -c %s "$receipt") bytes, the Linux walk-through's but for the ticket number ($ticket_number, held by the back office)"

# --- 2. The installed till on its own -------------------------------------------------------------------
# With the merchant's files the walk-through left, put where the till keeps them for this Windows user:
# it starts signed in, shows the catalogue and writes there (the start's synchronisation).
say "starting the installed brindovel.exe on the merchant's files in $user_data"
mkdir -p "$user_data"
cp -r "$home/support/." "$user_data/"
started=$work/till-started
touch "$started"
(cd "$work" && exec "$WINE" "$installed/brindovel.exe" --site-root="http://127.0.0.1:$(cat "$work/backoffice.port")" \
   > "$work/till.out" 2> "$work/till.err") &
till_pid=$!
wait_for 60 "the till's window did not show" shown_window brindovel
written_since_start() { find "$user_data" -type f -newer "$started" | grep -q .; }
wait_for 60 "the till wrote nothing into the user's data folder $user_data" written_since_start
sleep 2
screenshot 20-till-started
if find "$installed" -newer "$started" | grep -q .; then
  fail "the till wrote into the installation folder: $(find "$installed" -newer "$started" | head -3)"
fi

# --- 3. Installing again closes the running till ----------------------------------------------------------
say "installing again while the till runs"
"$WINE" "$installer" /S > "$work/reinstall.log" 2>&1 || fail "the second install ended with code $?"
[ -z "$(shown_window brindovel)" ] || fail "the till still runs after the second install"
wait_for 20 "the till's process did not end after the installer closed it" bash -c "! kill -0 $till_pid 2>/dev/null"
wait "$till_pid" || fail "the till closed by the installer ended with code $?"
[ -f "$installed/brindovel.exe" ] || fail "the second install left no brindovel.exe"
say "the running till was closed (exit code 0) and its files replaced"

# --- 4. Without its application library -------------------------------------------------------------------
broken=$work/broken
mkdir -p "$broken"
cp "$installed"/*.dll "$installed/brindovel.exe" "$broken/"
cp -r "$installed/platforms" "$broken/"
status=0
"$WINE" "$broken/brindovel.exe" > "$work/broken.out" 2> "$work/broken.err" || status=$?
[ "$status" -eq 1 ] || fail "without data/app.dll the exit code is $status, not 1"
grep -q 'application library not found' "$work/broken.err" || fail "without data/app.dll standard error says: $(cat "$work/broken.err")"
# Started as a user would, with nobody reading its standard error: a message box.
"$WINE" "$broken/brindovel.exe" < /dev/null > /dev/null 2>&1 &
broken_pid=$!
wait_for 30 "no message box told the user that the till cannot start" shown_window "Brindovel POS"
sleep 1
screenshot 21-missing-library
kill "$broken_pid" 2>/dev/null || true
"$WINE" taskkill /f /im brindovel.exe > /dev/null 2>&1 || true
say "without data/app.dll: exit code 1, the reason on standard error, a message box for the user"

# --- 5. Uninstall --------------------------------------------------------------------------------------------
rm -f "$installed/till-walkthrough.exe" "$installed/Qt6Test.dll"
"$WINE" "$installed/uninstall.exe" /S > "$work/uninstall.log" 2>&1 || fail "the uninstaller ended with code $?"
# The uninstaller runs from a copy of itself and returns at once.
wait_for 60 "the uninstaller left the installation folder" test ! -e "$installed"
[ ! -f "$start_menu/Brindovel POS.lnk" ] || fail "the Start menu shortcut is still there"
[ -f "$user_data/preferences.json" ] || fail "the uninstall removed the merchant's data"
say "uninstalled; the merchant's data is kept in the user's application data"
say "passed (screenshots in $output)"
