#!/usr/bin/env bash
# Installs the Debian packages the project builds and runs with, when missing.
# Usage: install-deps.sh [test|fuzz]. `test` adds clang (the test build has it
# check the sources the fuzz targets are built from), `fuzz` clang with its
# sanitizer and libFuzzer runtimes.
set -euo pipefail

packages=(
  build-essential cmake ninja-build lld pkg-config ccache
  libcurl4-openssl-dev libcpp-httplib-dev libmicrohttpd-dev nlohmann-json3-dev libsqlite3-dev libssl-dev
  libicu-dev libopencore-amrnb-dev libpango1.0-dev libcairo2-dev
  fonts-noto-cjk fonts-noto-color-emoji libjpeg-dev libpng-dev liblitehtml-dev
  libgtest-dev libgmock-dev libbenchmark-dev libedit-dev libsndfile1-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
)
case "${1:-}" in
  test) packages+=(clang) ;;
  fuzz) packages+=(clang libclang-rt-14-dev) ;;
esac

# One query for every package (a query per package costs seconds).
declare -A installed=()
while read -r name status; do
  [[ $status == "install ok installed" ]] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [[ -n ${installed[$p]:-} ]] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y "${missing[@]}"
