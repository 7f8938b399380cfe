#!/usr/bin/env bash
# Opens the HTML report of a record with measurement series and of one without in headless
# Chromium, with every network lookup refused: the page must load without a console message, name
# nothing from outside (no script, address, source or link), hold the report and its charts as SVG,
# and paint more than a blank page.
# Usage: scripts/html-check.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat > "$work/mit.json" <<'JSON'
{"CpuName": "Prüf-CPU <8 Kerne> & mehr", "CpuScore": 800, "GpuScore": 1200, "RamScore": 900, "DiskScore": 600,
 "Series": {"DiskWriteMBs": [100, 120, 130, 90, 80, 150], "DiskReadMBs": [200, 210, 190, 220, 230, 240],
            "DiskAccessMs": [8.1, 7.5, 9.2, 6.6], "RamLatencyNs": [80.5, 81, 79.2],
            "RadialBlurFps": [30, 31, 29, 33], "MirrorballFps": [20, 22, 21, 20], "WaveFps": [50, 45, 40, 38],
            "WaveGridSize": [50, 100, 150, 180], "CpuWorkloadMs": [1200, 900, 1500, 800, 2000, 1100]}}
JSON
echo '{"RamScore": 900, "RamLatency": 12000}' > "$work/ohne.json"

# name, expected charts, least number of colours in the picture
check() {
  local name="$1" charts="$2" colours="$3"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u TARVOK_DB XDG_DATA_HOME="$work/daten" \
    XDG_RUNTIME_DIR="$work" "$build/app/tarvok" --report-from "$work/$name.json" --html "$work/$name.html" >/dev/null
  local browser=(chromium --headless --no-sandbox --disable-gpu --disable-background-networking
    --disable-component-update --disable-sync --no-first-run --host-resolver-rules="MAP * ~NOTFOUND"
    --enable-logging=stderr --v=0 --user-data-dir="$work/profil-$name" --window-size=1000,2600)
  "${browser[@]}" --dump-dom "file://$work/$name.html" >"$work/$name.dom" 2>"$work/$name.log"
  "${browser[@]}" --screenshot="$work/$name.png" "file://$work/$name.html" >/dev/null 2>>"$work/$name.log"

  local found
  found=$({ grep -o '<svg' "$work/$name.dom" || true; } | wc -l)
  if [ "$found" -ne "$charts" ]; then
    echo "html-check: $name.html shows $found charts, expected $charts" >&2; return 1
  fi
  if ! grep -q '<pre>' "$work/$name.dom" || ! grep -q 'lang="de"' "$work/$name.dom"; then
    echo "html-check: $name.html lacks the report or its language" >&2; return 1
  fi
  if grep -E 'CONSOLE|Failed to load|net::ERR' "$work/$name.log"; then
    echo "html-check: Chromium reported errors for $name.html" >&2; return 1
  fi
  if grep -E -i '<script|https?:|src=|href=|url\(|@import' "$work/$name.html" "$work/$name.dom"; then
    echo "html-check: $name.html refers to something outside itself" >&2; return 1
  fi
  local painted
  painted=$(convert "$work/$name.png" -format '%k' info:)
  if [ "$painted" -lt "$colours" ]; then
    echo "html-check: $name.html painted only $painted colours" >&2; return 1
  fi
  echo "html-check: $name.html: $found charts, $painted colours, no errors"
}

check mit 6 200
check ohne 0 10

# The same record beside the runs of two other machines taken into the store (records as this
# program writes them: totals that follow from their parts, this program's procedures): the four
# totals it measured are ranked among them, each as a table and a chart.
for machine in 1 2; do
  cat > "$work/labor-$machine.json" <<JSON
{"CpuScore": ${machine}000, "QuicksortScore": ${machine}000, "ZipScore": ${machine}000, "ImageScore": ${machine}000,
 "ImageFilterScores": [${machine}000, ${machine}000, ${machine}000, ${machine}000], "FractalScore": ${machine}000,
 "MysticWaveScore": ${machine}000, "Mp3Score": ${machine}000,
 "GpuScore": 1100, "RadialBlurScore": 1100, "MirrorballScore": 1100, "StdModeScores": [1100, 1100, 1100],
 "RamScore": 950, "RamThroughputScore": 950, "RamLatencyScore": 950,
 "DiskScore": 700, "DiskWriteScore": 700, "DiskReadScore": 700, "DiskThroughputScore": 700, "DiskAccessScore": 700,
 "CpuName": "Labor-CPU", "Revisions": {"cpu": 2, "gpu": 1, "ram": 1, "disk": 1},
 "RunId": "labor-lauf-$machine", "RunTime": "2026-12-0${machine}T10:00:00Z",
 "Machine": {"HostName": "labor-$machine", "MachineHash": "${machine}${machine}${machine}${machine}000000000000",
             "Kernel": "Linux 6.1", "ProgramVersion": "9.4"}}
JSON
done
env -u TARVOK_DB XDG_DATA_HOME="$work/daten" "$build/app/tarvok" --import "$work/labor-1.json" "$work/labor-2.json" >/dev/null 2>&1
cp "$work/mit.json" "$work/rangliste.json"
check rangliste 10 200
if ! grep -q '<h2>Rangliste</h2>' "$work/rangliste.dom" || ! grep -q 'labor-2 (222200)' "$work/rangliste.dom"; then
  echo "html-check: rangliste.html lacks the ranking of the machines" >&2; exit 1
fi
