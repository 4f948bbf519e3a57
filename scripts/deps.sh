#!/usr/bin/env bash
# Installs the Debian packages that the project's lists name and this machine
# lacks. As root it installs them; otherwise it says which.
#   scripts/deps.sh [--print] [LIST...]
# LIST is a list's name in scripts/packages/ (base, host, ...); without one,
# every list. --print only prints the packages the lists name, one a line.
set -euo pipefail
cd "$(dirname "$0")/.."

print=0
if [ "${1:-}" = --print ]; then
  print=1
  shift
fi
lists=()
for name in "$@"; do
  [ -f "scripts/packages/$name.txt" ] || { echo "deps.sh: no package list \"$name\"" >&2; exit 2; }
  lists+=("scripts/packages/$name.txt")
done
[ ${#lists[@]} -gt 0 ] || lists=(scripts/packages/*.txt)

mapfile -t wanted < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "${lists[@]}" | sort -u)
if [ "$print" -eq 1 ]; then
  printf '%s\n' "${wanted[@]}"
  exit 0
fi
missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
