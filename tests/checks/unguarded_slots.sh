#!/usr/bin/env bash
# Refuses screen code that lets an exception out of an event handler: a plain connect() of a Qt
# signal (the handler is not guarded) or a QTimer::singleShot (neither is the timer callback). Screens
# use ui::connectSafely, ui::callSafelyLater and ui::startSafely (ui/safe_slot.h) instead.
#
#   unguarded_slots.sh FOLDER...       lists every offending statement; fails when there is one
#   unguarded_slots.sh --self-test DIR  fails unless the bad patterns of DIR/unguarded_screen.cpp are all
#                                      found and its guarded ones are not
set -euo pipefail

scan() {
  find "$@" -name '*.cpp' -print0 | sort -z | xargs -0 -r perl -0777 -ne '
    my $text = $_;
    while ($text =~ /(?<![A-Za-z_])(?:QObject::)?connect\s*\(([^;]*?)\)\s*;/gs) {
      my ($args, $at) = ($1, $-[0]);
      next unless $args =~ /&Q[A-Z]\w*::/;
      my $line = 1 + (substr($text, 0, $at) =~ tr/\n//);
      print "$ARGV:$line: plain connect of a Qt signal: use ui::connectSafely\n";
    }
    while ($text =~ /QTimer::singleShot\s*\(/g) {
      my $line = 1 + (substr($text, 0, $-[0]) =~ tr/\n//);
      print "$ARGV:$line: QTimer::singleShot in a screen: use ui::callSafelyLater\n";
    }'
}

if [ "${1:-}" = "--self-test" ]; then
  found=$(scan "$2")
  expected=$(grep -n 'BAD:' "$2/unguarded_screen.cpp" | cut -d: -f1 | sort -n)
  got=$(printf '%s\n' "$found" | sed -n 's/^[^:]*:\([0-9]*\):.*/\1/p' | sort -n)
  if [ "$expected" != "$got" ]; then
    echo "self-test: expected offences on lines: $(echo $expected)" >&2
    echo "self-test: found: $(echo $got)" >&2
    exit 1
  fi
  echo "self-test: every bad pattern found, no guarded one reported"
  exit 0
fi

found=$(scan "$@")
if [ -n "$found" ]; then
  printf '%s\n' "$found" >&2
  exit 1
fi
echo "every screen handler is guarded"
