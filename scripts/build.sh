#!/usr/bin/env bash
# Configures (once) and builds the project into ./build (or $ZANTOR_BUILD_DIR).
# ZANTOR_SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer into ./build-asan.
set -euo pipefail
cd "$(dirname "$0")/.."
# The compiler cache is shared by every checkout of the project on this machine.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
san=OFF; dir=${ZANTOR_BUILD_DIR:-build}
if [ "${ZANTOR_SANITIZE:-0}" = 1 ]; then san=ON; dir=${ZANTOR_BUILD_DIR:-build-asan}; fi
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DZANTOR_SANITIZE=$san >/dev/null
fi
cmake --build "$dir" -- -k 0 "$@"
echo "$dir"
