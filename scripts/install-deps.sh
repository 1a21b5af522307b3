#!/usr/bin/env bash
# Installs the Debian packages korvanth needs to build and test.
# Idempotent: packages already present are skipped, and the package lists
# are refreshed only when something is missing.
set -euo pipefail

packages=(
  build-essential g++ cmake make pkg-config
  libgtest-dev
  libboost-dev
  libgmp-dev
  libcgal-dev
  libz3-dev
  libeigen3-dev
  libjama-dev libtnt-dev
  libsdp-dev
  libsdpa-dev libscotch-dev
  libmumps-seq-dev
  liblapack-dev libblas-dev gfortran
  bison flex
)

missing=()
for p in "${packages[@]}"; do
  # Read the status whole: a pipe into "grep -q" can fail under pipefail.
  status="$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)"
  if [ "$status" != "install ok installed" ]; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO=sudo
  else
    echo "install-deps: missing packages (${missing[*]}) and not root" >&2
    exit 1
  fi
else
  SUDO=
fi

echo "install-deps: installing ${missing[*]}" >&2
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
