#!/usr/bin/env bash
# How close tevracam grab keeps to a camera's rate when recording to disk: a
# simulated 2448x2048 RGB8 camera at 30 frames/s, free-running, default
# settings (PNG, encoder threads from the machine), then --jobs 1. The figure
# is written frames per second (first fetch to last file renamed) over the
# camera's configured rate; the target for the default settings is >= 0.95.
#
# usage: bench-tevracam.sh PATH-TO-TEVRACAM [FRAMES]
set -euo pipefail
tool=${1:?usage: bench-tevracam.sh PATH-TO-TEVRACAM [FRAMES]}
frames=${2:-300}
rate=30
camera="gige:BENCH:2448x2048:$rate"
out=$(mktemp -d "${TMPDIR:-/tmp}/tevracam-bench-XXXXXX")
trap 'rm -rf "$out" "$out.stderr"' EXIT

run() {
    local label=$1
    shift
    rm -rf "${out:?}"/*
    local summary
    summary=$("$tool" --simulate "$camera" grab --serial BENCH --count "$frames" --out "$out" \
              --format rgb8 --trigger free "$@" 2>"$out.stderr")
    # "BENCH: frames/s: G grabbed, W written, D dropped, F failed (... N encoder threads)"
    local line written grabbed dropped jobs
    line=$(grep '^BENCH: frames/s:' <<<"$summary")
    grabbed=$(sed -E 's/.*frames\/s: ([0-9.]+) grabbed.*/\1/' <<<"$line")
    written=$(sed -E 's/.* ([0-9.]+) written.*/\1/' <<<"$line")
    dropped=$(grep -oE '[0-9]+ dropped' <<<"$summary" | head -1)
    jobs=$(sed -E 's/.*; ([0-9]+) encoder thread.*/\1/' <<<"$line")
    printf '%-28s %2s threads  grabbed %5.1f/s  written %5.1f/s  %-12s  ratio %.3f\n' \
        "$label" "$jobs" "$grabbed" "$written" "$dropped" "$(awk -v w="$written" -v r="$rate" 'BEGIN{print w/r}')"
}

echo "tevracam grab, $frames frames of $camera (RGB8, free-running), on $(nproc) processors"
run "default (png level 1)"
run "--jobs 1" --jobs 1
run "--jobs 1 --file-format pgm" --jobs 1 --file-format pgm
