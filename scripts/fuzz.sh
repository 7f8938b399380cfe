#!/usr/bin/env bash
# Fuzzes every reader of outside input with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer:
#   scripts/fuzz.sh [--sanitizer-tests] [--build-only] [SECONDS] [TARGET...]
# Installs clang when missing, builds the targets in build-fuzz, writes their seed corpora from the
# program's own archive, pictures, records and command lines, and runs each target for SECONDS
# (default 60), as many at once as there are processors. Prints the executions, executions per
# second and the coverage each target gained. The corpora grow in build-fuzz/corpus/TARGET; an input
# that breaks a target is kept in build-fuzz/findings/TARGET/ and the script exits non-zero.
# With --sanitizer-tests the same build also makes the test programs of the archive extractor, the
# BMP reader and the wave demo's grids, which read outside input or reach the last row and column
# of their buffers, and runs those tests first (the BMP tests under xvfb-run when there is no display).
# With --build-only it builds and stops.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/.."
root="$(pwd)"

sanitizer_tests=no
build_only=no
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitizer-tests) sanitizer_tests=yes; shift ;;
    --build-only) build_only=yes; shift ;;
    *) break ;;
  esac
done
seconds="${1:-60}"
shift || true
all_targets=(lzrw1kh archive_entries archive_whole bmp results_json cli_request stored_run sensor_tree control_group)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")

# Longest input and dictionary of each target.
declare -A max_len=([lzrw1kh]=65536 [archive_entries]=16384 [archive_whole]=1024 [bmp]=4096
                    [results_json]=8192 [cli_request]=1024 [stored_run]=8192 [sensor_tree]=2048 [control_group]=2048)
declare -A dict=([archive_entries]=archive [archive_whole]=archive [bmp]=bmp [results_json]=json
                 [cli_request]=cli [stored_run]=stored_run)

bash "$here/install-deps.sh" --fuzz

# One build serves the fuzz targets and the sanitizer tests: everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, at the optimisation and line tables fuzzers are usually built with.
# The build runs the picture painter and the archive packer, which link the sanitizer runtimes.
# Without precompiled headers: clang's differ in every clone, so every file that read one missed the
# compiler cache, and a second clone compiled this build whole again.
export ASAN_OPTIONS=detect_leaks=0
build_targets=(--target tarvok_fuzz --target tarvok_fuzz_seeds)
sanitizer_test_programs=(tarvok_archive_tests tarvok_gl_tests tarvok_cpu_tests)
if [ "$sanitizer_tests" = yes ]; then
  for program in "${sanitizer_test_programs[@]}"; do build_targets+=(--target "$program"); done
fi
CC=clang CXX=clang++ bash "$here/build.sh" --dir build-fuzz "${build_targets[@]}" -DTARVOK_FUZZ=ON \
  -DTARVOK_SANITIZE=ON -DTARVOK_PCH=OFF -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" >/dev/null
[ "$build_only" = yes ] && exit 0

if [ "$sanitizer_tests" = yes ]; then
  build-fuzz/tests/tarvok_archive_tests
  display=()
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then display=(xvfb-run -a -s "-screen 0 1280x1024x24"); fi
  "${display[@]}" build-fuzz/tests/tarvok_gl_tests --gtest_filter='*Bmp*'
  build-fuzz/tests/tarvok_cpu_tests --gtest_filter='WaveGrids*'
fi

write_seeds() {
  rm -rf build-fuzz/seeds
  build-fuzz/fuzz/tarvok_fuzz_seeds build-fuzz/seeds
}
write_seeds

# The targets unpack and read files: a memory-backed temporary folder keeps them fast. A small
# quarantine lets freed memory be used again while it is still mapped, which saves page faults.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
export ASAN_OPTIONS=quarantine_size_mb=16:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# One target for SECONDS; its exit status goes beside its log.
fuzz_target() {
  local target="$1"
  local corpus=$root/build-fuzz/corpus/$target findings=$root/build-fuzz/findings/$target
  local log=build-fuzz/logs/$target.log
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  local options=(-max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=30 -print_final_stats=1
                 -artifact_prefix="$findings/")
  [ -n "${dict[$target]:-}" ] && options+=(-dict="$root/fuzz/dict/${dict[$target]}.dict")
  local status=0
  build-fuzz/fuzz/fuzz_"$target" "${options[@]}" "$corpus" "$root/build-fuzz/seeds/$target" >"$log" 2>&1 || status=$?
  echo "$status" >"build-fuzz/logs/$target.status"
}

# Each target has a processor of its own for its time.
parallel=$(nproc)
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  fuzz_target "$target" &
done
wait

failed=()
printf '%-16s %12s %9s %20s %8s\n' target executions exec/s coverage corpus
for target in "${targets[@]}"; do
  corpus=$root/build-fuzz/corpus/$target
  findings=$root/build-fuzz/findings/$target
  log=build-fuzz/logs/$target.log
  status=$(cat "build-fuzz/logs/$target.status")

  first=$(grep -m1 -oE 'INITED cov: [0-9]+' "$log" | grep -oE '[0-9]+$' || echo 0)
  last=$(grep -oE '(DONE|pulse|NEW|REDUCE|INITED) +cov: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+$' || echo 0)
  execs=$(grep -oE 'number_of_executed_units: [0-9]+' "$log" | grep -oE '[0-9]+$' || echo '?')
  rate=$(grep -oE 'average_exec_per_sec: +[0-9]+' "$log" | grep -oE '[0-9]+$' || echo '?')
  size=$(find "$corpus" -type f | wc -l)
  printf '%-16s %12s %9s %20s %8s\n' "$target" "$execs" "$rate" "$first -> $last (+$((last - first)))" "$size"
  if [ "$status" -ne 0 ]; then
    failed+=("$target")
    echo "$target found something (exit status $status); the input is in $findings/, the log in $log:" >&2
    grep -E -A 30 '^==[0-9]+==|^SUMMARY|runtime error|extract cage|a written record' "$log" | head -60 >&2 || tail -40 "$log" >&2
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "Findings in: ${failed[*]}" >&2
  exit 1
fi
