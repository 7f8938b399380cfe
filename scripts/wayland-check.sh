#!/usr/bin/env bash
# The window tests and one GL test of each kind (the GL window and the graphics probe, a scene, the
# wave demo on a fixed clock) once more through Qt's wayland platform, on weston's headless
# backend. Weston gets a runtime folder and socket of its own and is stopped on every way out, also
# on Ctrl+C.
# Usage: wayland-check.sh [BUILD_DIR]
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"

runtime="$(mktemp -d "${TMPDIR:-/tmp}/tarvok-wayland-XXXXXX")"  # mode 700, as Wayland wants it
socket="tarvok-test"
weston_pid=""
stop_weston() {
  if [ -n "$weston_pid" ] && kill -0 "$weston_pid" 2>/dev/null; then
    kill "$weston_pid" 2>/dev/null || true
    wait "$weston_pid" 2>/dev/null || true
  fi
  rm -rf "$runtime"
}
trap stop_weston EXIT
trap 'exit 130' INT TERM HUP

# 1280 x 1024 like the Xvfb screen of the other GL tests, so a 1024 x 768 window fits.
XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --socket="$socket" --width=1280 --height=1024 \
  --idle-time=0 --no-config >"$runtime/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
  [ -S "$runtime/$socket" ] && break
  kill -0 "$weston_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -S "$runtime/$socket" ]; then
  echo "weston did not start:" >&2
  cat "$runtime/weston.log" >&2
  exit 1
fi

export XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland LIBGL_ALWAYS_SOFTWARE=1
unset DISPLAY
echo "Wayland (weston headless, socket $socket):"
# Wayland's clipboard belongs to a seat (keyboard and pointer), and the headless backend has none.
"$build/tests/tarvok_gui_tests" --gtest_filter='-ReportCommandsTest.CopyAndSaveHandOutTheReportWithCrLf'
"$build/tests/tarvok_gl_tests" --gtest_filter='GlWindowOpenTest.*:ProbeTest.StartUpProbeOpensMeasuresAndClosesItsWindow'
# The mirrorball scene: one frame checked pixel by pixel, and its frame loop on a fake clock.
"$build/tests/tarvok_gfx_tests" --gtest_filter='MirrorballTest.FloorTilesShadowAndMirrorBall:MirrorballTest.RunCountsFramesOverTwentyTwoSeconds'
"$build/tests/tarvok_cpu_tests" --gtest_filter='WaveDemoTest.TheWorkloadScoresTheSizeReachedAndClosesItsWindow'
