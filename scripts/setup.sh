#!/usr/bin/env bash
# Installs what building, testing and playing need on a fresh Debian 12 machine.
# Each package is installed only when missing, so a second run costs nothing.
set -euo pipefail

need=()
check() { dpkg -s "$1" >/dev/null 2>&1 || need+=("$1"); }
for pkg in g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev "$@"; do
  check "$pkg"
done

if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}" >&2
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq >&2
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${need[@]}" >&2
fi
