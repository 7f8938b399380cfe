#!/usr/bin/env bash
# Installs what is missing, builds Tarvok and runs every test. Tests that open windows run under
# Xvfb with Mesa's software renderer, so no display is needed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/.."
# Everything, clang for the sanitizer build and the fuzz targets too.
bash "$here/install-deps.sh" --fuzz
bash "$here/build.sh" -DTARVOK_WERROR=ON

# The sanitizer build below is compiled meanwhile, at the lowest priority: the tests leave about a
# third of the processors' time unused, the checks after them more. Its output is kept in a log; a
# failure shows again when it is built in the foreground.
mkdir -p build
setsid nice -n 19 bash "$here/fuzz.sh" --sanitizer-tests --build-only >build/sanitizer-build.log 2>&1 &
sanitizer_build=$!
# A check that fails ends the build with the script.
trap 'kill -- "-$sanitizer_build" 2>/dev/null || true' EXIT

export LIBGL_ALWAYS_SOFTWARE=1
export QT_QPA_PLATFORM=xcb
export ASAN_OPTIONS=detect_leaks=0
# The store tests use a PostgreSQL server ctest starts for them; here it must be there.
export TARVOK_REQUIRE_POSTGRES=1
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure -j "$(nproc)"

# The clang build with AddressSanitizer and UndefinedBehaviorSanitizer, finished: the archive
# extractor's, the BMP reader's and the wave demo's grid tests run once more in it, the extractor and
# the BMP reader reading outside input and the wave demo's largest frame reaching the last row and
# column of its static grids; then every reader of outside input under coverage-guided fuzzing,
# 20 seconds each, one target per processor. The checks below run meanwhile: the fuzzers' time is
# fixed, and the checks mostly wait for their servers and browsers.
wait "$sanitizer_build" || true
setsid bash "$here/fuzz.sh" --sanitizer-tests 20 >build/fuzz.log 2>&1 &
fuzzing=$!
trap 'kill -- "-$fuzzing" 2>/dev/null || true' EXIT

# The window tests and one GL test of each kind once more through Qt's wayland platform, on a
# headless weston of their own (about 25 seconds).
bash "$here/wayland-check.sh" build
# The HTML report, with and without measurement series, in headless Chromium.
bash "$here/html-check.sh" build

# Installed like a desktop program: desktop entry and metadata validated, a scratch-prefix install,
# the Debian package installed on this machine, run and purged without leftovers.
bash "$here/package-check.sh" build

fuzz_status=0
wait "$fuzzing" || fuzz_status=$?
cat build/fuzz.log
exit "$fuzz_status"
