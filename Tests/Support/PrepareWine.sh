#!/bin/sh
# Makes the Wine prefix of the test run ready before the first test program
# starts: builds it once (slow) instead of in each program, and starts a server
# and Wine's system processes that stay up between the programs. None of them
# keeps CTest's output open, or CTest would wait for them to go away.
set -e
mkdir -p "$WINEPREFIX"
wineserver -p30 </dev/null >/dev/null 2>&1 || true  # one may be running already
# Building the prefix, or just starting its system processes, away from CTest's output.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i </dev/null >"$WINEPREFIX/wineboot.log" 2>&1
else
  wineboot </dev/null >"$WINEPREFIX/wineboot.log" 2>&1
fi
