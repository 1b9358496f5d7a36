#!/usr/bin/env bash
# Starts a private CUPS scheduler for the printing tests, in a temporary folder of its own: its own
# configuration, spool and logs, listening only on a local socket (never the machine's port 631). It has
# two raw queues, "brindovel-e2e" and "brindovel-wine", each delivering to its own capture listener on
# 127.0.0.1, which keeps every job as a file. STATE then holds what the tests read:
#   cups-server            the scheduler's socket (CUPS_SERVER for the tests)
#   capture-<queue>        the folder where that queue's jobs land
# cups_stop.sh STATE stops everything and removes the folder.
#
# usage: cups_start.sh STATE CAPTURE_LISTENER
set -euo pipefail
state=$1
capture_listener=$2
here=$(cd "$(dirname "$0")" && pwd)

"$here/cups_stop.sh" "$state" # what an interrupted run left behind
mkdir -p "$state"

# A short path: the socket's name must fit in a sockaddr_un.
root=$(mktemp -d /tmp/brindovel-cups.XXXXXX)
echo "$root" > "$state/root"
# The scheduler runs its backends as another user when started as root: let them in.
chmod 755 "$root"
mkdir -p "$root"/{conf/ppd,conf/ssl,spool/tmp,cache,state,log}
socket=$root/cupsd.sock

cat > "$root/conf/cupsd.conf" <<CONF
Listen $socket
Browsing Off
WebInterface No
DefaultAuthType None
LogLevel warn
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
{
  echo "ServerRoot $root/conf"
  echo "RequestRoot $root/spool"
  echo "TempDir $root/spool/tmp"
  echo "CacheDir $root/cache"
  echo "StateDir $root/state"
  echo "AccessLog $root/log/access_log"
  echo "ErrorLog $root/log/error_log"
  echo "PageLog $root/log/page_log"
  if [ "$(id -u)" -eq 0 ]; then
    echo "SystemGroup root"
  else
    echo "User $(id -un)"
    echo "Group $(id -gn)"
    echo "SystemGroup $(id -gn)"
  fi
} > "$root/conf/cups-files.conf"

queues=(brindovel-e2e brindovel-wine)
for queue in "${queues[@]}"; do
  mkdir -p "$root/capture-$queue"
  "$capture_listener" "$root/capture-$queue" < /dev/null > "$root/log/capture-$queue.log" 2>&1 &
  echo $! > "$state/capture-$queue.pid"
done
/usr/sbin/cupsd -f -c "$root/conf/cupsd.conf" -s "$root/conf/cups-files.conf" \
  < /dev/null > "$root/log/cupsd.out" 2>&1 &
echo $! > "$state/cupsd.pid"

export CUPS_SERVER=$socket
ready=""
for _ in $(seq 100); do
  ready=yes
  for queue in "${queues[@]}"; do [ -s "$root/capture-$queue/port" ] || ready=""; done
  [ -n "$ready" ] && lpstat -r > /dev/null 2>&1 && break
  ready=""
  sleep 0.1
done
if [ -z "$ready" ]; then
  echo "cups_start: the scheduler or a capture listener did not start" >&2
  cat "$root/log/cupsd.out" "$root/log/error_log" >&2 2>/dev/null || true
  exit 1
fi

for queue in "${queues[@]}"; do
  # lpadmin warns that raw queues are deprecated; they are exactly what a receipt printer needs.
  lpadmin -p "$queue" -E -v "socket://127.0.0.1:$(cat "$root/capture-$queue/port")" -m raw \
    2> "$root/log/lpadmin-$queue.log"
  echo "$root/capture-$queue" > "$state/capture-$queue"
done
echo "$socket" > "$state/cups-server"
echo "cups_start: scheduler on $socket, queues ${queues[*]}"
