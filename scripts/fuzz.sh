#!/usr/bin/env bash
# Fuzzes every reader of outside input with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer:
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# Installs clang when missing, builds the targets in build-fuzz, writes their seed corpora from the
# program's own archive, pictures, records and command lines, and runs each target for SECONDS
# (default 60). Prints the executions, executions per second and the coverage each target gained.
# The corpora grow in build-fuzz/corpus/TARGET; an input that breaks a target is kept in
# build-fuzz/findings/TARGET/ and the script exits non-zero.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/.."
root="$(pwd)"

seconds="${1:-60}"
shift || true
all_targets=(lzrw1kh archive_entries archive_whole bmp results_json cli_request stored_run sensor_tree)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")

# Longest input and dictionary of each target.
declare -A max_len=([lzrw1kh]=65536 [archive_entries]=16384 [archive_whole]=1024 [bmp]=4096
                    [results_json]=8192 [cli_request]=1024 [stored_run]=8192 [sensor_tree]=2048)
declare -A dict=([archive_entries]=archive [archive_whole]=archive [bmp]=bmp [results_json]=json
                 [cli_request]=cli [stored_run]=stored_run)

bash "$here/install-deps.sh" --fuzz

# The build runs the picture painter and the archive packer, which link the sanitizer runtimes.
export ASAN_OPTIONS=detect_leaks=0
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVOK_FUZZ=ON >/dev/null
cmake --build build-fuzz --target tarvok_fuzz tarvok_fuzz_seeds -j 2 >/dev/null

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

failed=()
printf '%-16s %12s %9s %20s %8s\n' target executions exec/s coverage corpus
for target in "${targets[@]}"; do
  corpus=$root/build-fuzz/corpus/$target
  findings=$root/build-fuzz/findings/$target
  log=build-fuzz/logs/$target.log
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  options=(-max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=30 -print_final_stats=1
           -artifact_prefix="$findings/")
  [ -n "${dict[$target]:-}" ] && options+=(-dict="$root/fuzz/dict/${dict[$target]}.dict")
  status=0
  build-fuzz/fuzz/fuzz_"$target" "${options[@]}" "$corpus" "$root/build-fuzz/seeds/$target" >"$log" 2>&1 || status=$?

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
