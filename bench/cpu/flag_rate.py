#!/usr/bin/env python3
"""How often the processor test's findings flag a sub-score that moved, and how often one that did not.

Runs `tarvok --run cpu` a number of times, idle and with busy loops started in the program's own
session (the kernel shares processors between sessions first, sched_autogroup), and reads each
run's record (--json): a sub-score more than 15 % below the median of its own series should be
named by a finding, one within 5 % of it should not. A last table judges each finding by what it
says, against what the program itself can know: the median of the machine's runs before it (the
seed runs included). "Slower than usual" must lie more than 15 % below it, a moved reference more
than 10 % from it; a disturbed sub-score should be named for its wait.

  bench/cpu/flag_rate.py --tarvok build/app/tarvok --runs idle,busy,idle,... --out DIR [--db FILE]
                         [--evaluate-only] [--readings]

With --readings it also prints, for each run and workload, the readings the findings are made of:
the kind reference before and after, the wait share other programs account for, the processors
that stood idle and the display server's time.

Busy loops: as many as processors, at nice -20 (root only; the program raises itself as far),
from 6 s into the test. Run under xvfb-run when there is no display.

By default seven of the ten runs are idle and three disturbed, so that the median of a series is
what the machine does undisturbed: the busy loops cost ZIP and the encoder a quarter to a third,
and with half the runs disturbed the median lies between the two groups, where a disturbed run
near it is one that moved (the counts against the median of the idle runs alone say so).
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import time

WORKLOADS = [("QuicksortScore", "Quicksort"), ("ZipScore", "ZIP"), ("ImageScore", "Bildverarbeitung"),
             ("FractalScore", "Fraktal-Berechnung"), ("MysticWaveScore", "Revuze-Dovu-Demo"), ("Mp3Score", "MP3-Encoding")]
FLAG_KINDS = {"speed-reference", "processor-wait", "kind-reference", "machine-baseline"}


def run_once(args, index, mode):
    record = os.path.join(args.out, f"run{index:02d}-{mode}.json")
    loops = os.cpu_count() if mode == "busy" else 0
    # One session for the test and its disturbance: the loops compete with it as the issue describes.
    script = f"""
        "{args.tarvok}" --run cpu --json "{record}" --db "{args.db}" > "{record}.txt" 2> "{record}.err" &
        test=$!
        pids=""
        if [ {loops} -gt 0 ]; then
            sleep {args.delay}
            for i in $(seq {loops}); do nice -n -20 sh -c 'while :; do :; done' & pids="$pids $!"; done
        fi
        wait $test; status=$?
        [ -n "$pids" ] && kill $pids
        exit $status
    """
    started = time.time()
    status = subprocess.run(["setsid", "sh", "-c", script]).returncode
    print(f"run {index} ({mode}): status {status}, {time.time() - started:.0f} s", file=sys.stderr)
    return record


def named_workloads(findings):
    """The workloads a list of findings names, with the kinds of finding that named each."""
    named = {}
    for finding in findings:
        # A hint ("Hinweis") says readings moved without touching a score: it flags nothing.
        if finding.get("Kind") not in FLAG_KINDS or finding.get("Severity") != "Warnung":
            continue
        text = finding.get("Text", "")
        for _, workload in WORKLOADS:
            if workload in text:
                named.setdefault(workload, []).append(finding["Kind"])
    return named


def print_readings(runs):
    """Each workload's kind readings and wait figures, as the findings see them."""
    print("| Lauf | Art | Teilwert | Punkte | Art-Referenz vor/nach µs | Wartezeit (andere) | freie Prozessoren | Anzeige ms | markiert |")
    print("|---|---|---|---|---|---|---|---|---|")
    for index, mode, data in runs:
        series = data.get("Series", {})
        kinds = series.get("KindReferenceCpuUs", [])
        waits = series.get("ProcessorWaitCpu", [])
        size = 7 if len(waits) == 7 * len(WORKLOADS) else 5
        named = named_workloads(data.get("Conditions", {}).get("cpu", []))
        for w, (key, workload) in enumerate(WORKLOADS):
            before, after = (kinds[2 * w], kinds[2 * w + 1]) if len(kinds) > 2 * w + 1 else (0, 0)
            values = waits[size * w:size * w + size] if len(waits) >= size * (w + 1) else [0] * size
            run_ms, wait_ms, _, steal, busy = values[:5]
            display_ms, idle = (values[5], values[6]) if size == 7 else (0, 0)
            # As the findings count it: other programs only while no processor stood idle.
            others = min(wait_ms, max(0, busy * 10 - run_ms - display_ms) + steal * 10) * min(1, max(0, 1 - idle))
            share = others / (run_ms + wait_ms) if run_ms + wait_ms else 0
            print(f"| {index} | {mode} | {workload} | {data[key]} | {before:.0f} / {after:.0f} | {share:.0%} | {idle:.2f} | "
                  f"{display_ms:.0f} | {', '.join(sorted(set(named.get(workload, [])))) or '-'} |")
    print()


def true_to_claim(kind, distance):
    """Whether a finding of that kind holds for a sub-score this far from its baseline (None: no baseline).

    "langsamer als sonst" claims the sub-score lies more than 15 % below the machine's earlier runs; a
    kind or speed reference that moved claims the sub-score is unsure, which its baseline bears out when
    it lies more than 10 % from it. A wait for a processor is measured, not inferred: it stands as it is.
    """
    if kind == "processor-wait":
        return True
    if distance is None:
        return None
    if kind == "machine-baseline":
        return distance < -0.15
    return abs(distance) > 0.10


def print_claims(runs, seeds):
    """Each sub-score against the median of the runs before it (the seed runs included), as the program's
    baseline sees it, and whether each finding that names it is true to what it says."""
    print("| Lauf | Art | Teilwert | Punkte | Basis (Median früherer Läufe) | markiert | warum | wahr |")
    print("|---|---|---|---|---|---|---|---|")
    wrong_idle = checked_idle = caught_busy = busy = 0
    for position, (index, mode, data) in enumerate(runs):
        earlier = seeds + [r[2] for r in runs[:position]]
        named = named_workloads(data.get("Conditions", {}).get("cpu", []))
        for key, workload in WORKLOADS:
            scores = [e[key] for e in earlier if e.get(key)]
            baseline = statistics.median(scores) if len(scores) >= 3 else None
            distance = data[key] / baseline - 1 if baseline else None
            kinds = sorted(set(named.get(workload, [])))
            verdicts = [true_to_claim(kind, distance) for kind in kinds]
            wrong = any(v is False for v in verdicts)
            if mode == "idle":
                checked_idle += 1
                wrong_idle += wrong
            elif mode == "busy":
                busy += 1
                caught_busy += "processor-wait" in kinds
            true_text = "-" if not kinds else "nein" if wrong else "ja" if all(verdicts) else "?"
            base_text = f"{baseline:.0f} ({distance:+.0%})" if baseline else "-"
            print(f"| {index} | {mode} | {workload} | {data[key]} | {base_text} | {'ja' if kinds else 'nein'} | "
                  f"{', '.join(kinds) or '-'} | {true_text} |")
    print()
    print(f"ungestört: {wrong_idle} von {checked_idle} Teilwerten tragen einen Befund, der nicht stimmt")
    print(f"gestört: {caught_busy} von {busy} Teilwerten mit der Wartezeit auf einen Prozessor markiert")


def load(record):
    with open(record, encoding="utf-8") as f:
        data = json.load(f)
    return data


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tarvok", default="build/app/tarvok")
    parser.add_argument("--runs", default="idle,busy,idle,idle,busy,idle,idle,busy,idle,idle")
    parser.add_argument("--out", default="/tmp/flag-rate")
    parser.add_argument("--db", default="/tmp/flag-rate/store.sqlite")
    parser.add_argument("--delay", type=int, default=6)
    parser.add_argument("--seed", type=int, default=3, help="idle runs before, for the machine's baseline; not counted")
    parser.add_argument("--evaluate-only", action="store_true")
    parser.add_argument("--readings", action="store_true", help="also print each workload's readings")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    modes = args.runs.split(",")
    if not args.evaluate_only:
        for index in range(1, args.seed + 1):
            run_once(args, 100 + index, "seed")
    records = []
    for index, mode in enumerate(modes, 1):
        record = os.path.join(args.out, f"run{index:02d}-{mode}.json")
        if not args.evaluate_only:
            record = run_once(args, index, mode)
        records.append((index, mode, record))

    seeds = []
    for index in range(1, args.seed + 1):
        try:
            seeds.append(load(os.path.join(args.out, f"run{100 + index:02d}-seed.json")))
        except (OSError, ValueError):
            pass
    runs = []
    for index, mode, record in records:
        try:
            data = load(record)
        except (OSError, ValueError) as e:
            print(f"run {index}: no record ({e})", file=sys.stderr)
            continue
        runs.append((index, mode, data))

    if args.readings:
        print_readings(runs)
    print("| Lauf | Art | Teilwert | Punkte | Abstand zum Median | markiert | warum |")
    print("|---|---|---|---|---|---|---|")
    counts = {"low": [0, 0], "near": [0, 0]}
    for key, workload in WORKLOADS:
        scores = [r[2][key] for r in runs]
        median = statistics.median(scores)
        for (index, mode, data), score in zip(runs, scores):
            named = named_workloads(data.get("Conditions", {}).get("cpu", []))
            flagged = workload in named
            distance = score / median - 1 if median else 0
            group = "low" if distance < -0.15 else "near" if abs(distance) <= 0.05 else None
            if group:
                counts[group][0] += 1
                counts[group][1] += flagged
            why = ", ".join(sorted(set(named.get(workload, [])))) or "-"
            print(f"| {index} | {mode} | {workload} | {score} | {distance:+.0%} | {'ja' if flagged else 'nein'} | {why} |")
    low, near = counts["low"], counts["near"]
    print()
    print(f"mehr als 15 % unter dem Median: {low[1]} von {low[0]} markiert")
    print(f"innerhalb von 5 % um den Median: {near[1]} von {near[0]} markiert")

    # The same against the median of the idle runs alone: with half the runs disturbed, the median
    # of all of them lies between the two clusters, and a disturbed run "near" it is one that moved.
    idle = [r for r in runs if r[1] == "idle"]
    if idle:
        counts = {"low": [0, 0], "near": [0, 0]}
        for key, workload in WORKLOADS:
            median = statistics.median(r[2][key] for r in idle)
            for index, mode, data in runs:
                distance = data[key] / median - 1 if median else 0
                group = "low" if distance < -0.15 else "near" if abs(distance) <= 0.05 else None
                if group:
                    counts[group][0] += 1
                    counts[group][1] += workload in named_workloads(data.get("Conditions", {}).get("cpu", []))
        low, near = counts["low"], counts["near"]
        print(f"gegen den Median der ungestörten Läufe: mehr als 15 % darunter {low[1]} von {low[0]} markiert, "
              f"innerhalb von 5 % {near[1]} von {near[0]} markiert")
    print()
    print_claims(runs, seeds)


if __name__ == "__main__":
    main()
