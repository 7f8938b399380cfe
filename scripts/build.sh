#!/usr/bin/env bash
# Configures and builds Tarvok into a build folder:
#   scripts/build.sh [--dir FOLDER] [--target TARGET]... [CMAKE CONFIGURE ARGUMENTS...]
# FOLDER defaults to build; without --target every target is built. Ninja is the generator where it
# is installed (a folder configured earlier keeps its generator), and ccache compiles where it is
# installed: its cache is shared by every clone on this machine, as paths are taken relative to the
# clone and the working folder is left out of the hash.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

folder=build
targets=()
configure=()
while [ $# -gt 0 ]; do
  case "$1" in
    --dir) folder="$2"; shift 2 ;;
    --target) targets+=(--target "$2"); shift 2 ;;
    *) configure+=("$1"); shift ;;
  esac
done

if [ ! -f "$folder/CMakeCache.txt" ] && command -v ninja >/dev/null; then
  configure+=(-G Ninja)
fi
if command -v ccache >/dev/null; then
  configure+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
  # Precompiled headers: the compiler's own checks of the header's use stand, ccache's time stamp
  # checks would miss every clone's fresh files.
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  # Every object of a target includes the same precompiled header of 100 to 190 MB: its hash is
  # kept by inode, so a cache hit does not read it again for each object.
  export CCACHE_INODECACHE=true
fi

cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${configure[@]}" >/dev/null
cmake --build "$folder" -j "$(nproc)" "${targets[@]}"
