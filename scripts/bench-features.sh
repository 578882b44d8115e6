#!/usr/bin/env bash
# How long tevracam's one-shot commands take against Aravis's arv-tool-0.8
# doing the same read or write, on one tevra-camsim GigE Vision camera (a zoo
# camera's description and seed) on 127.0.0.1: info, get Width and set Width,
# each by serial (discovery first) and by address (no discovery). Prints the
# median wall time of RUNS runs of each, the two tools taking turns, and the
# ratio tevracam / arv-tool of the medians (the target is at most 1.1), with
# the load average the machine had before and after.
#
# Everything runs inside a private network namespace with only loopback, since
# GigE Vision discovery broadcasts on every interface: as root, or an ordinary
# user where user namespaces are allowed. Exits 77 where no such namespace can
# be made.
#
# usage: bench-features.sh BUILD-DIR [RUNS]
set -euo pipefail
build=${1:?usage: bench-features.sh BUILD-DIR [RUNS]}
runs=${2:-9}
here=$(cd "$(dirname "$0")/.." && pwd)

if [[ ${TEVRA_BENCH_IN_NAMESPACE:-} != 1 ]]; then
    unshare_flags=-n
    [[ $(id -u) -ne 0 ]] && unshare_flags=-rn
    if ! unshare $unshare_flags true 2>/dev/null; then
        echo "bench-features: no loopback-only network namespace can be made here" >&2
        exit 77
    fi
    exec unshare $unshare_flags env TEVRA_BENCH_IN_NAMESPACE=1 "$0" "$@"
fi

ip link set lo up
tool=$(realpath "$build/tools/tevracam/tevracam")
camsim=$(realpath "$build/camsim/tevra-camsim")
camera=${TEVRA_BENCH_CAMERA:-Basler-a2A2600-20gmBAS}
serial=BENCHFEAT
address=127.0.0.1
work=$(mktemp -d "${TMPDIR:-/tmp}/tevra-bench-features-XXXXXX")
trap 'kill "$camsim_pid" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT

{ cat "$here/tests/cameras/$camera.seed"; printf '\nWidth=640\nHeight=480\n'; } >"$work/seed"
"$camsim" --gige "$address" --serial "$serial" --seed "$work/seed" "$here/tests/cameras/$camera.xml" \
    >"$work/camsim.out" 2>"$work/camsim.err" &
camsim_pid=$!
for _ in $(seq 100); do
    grep -q ready "$work/camsim.out" 2>/dev/null && break
    sleep 0.05
done
grep -q ready "$work/camsim.out" || { echo "bench-features: tevra-camsim did not start" >&2; cat "$work/camsim.err" >&2; exit 1; }

export TEVRA_PROVIDERS=aravis TEVRA_LOG_LEVEL=off

# Wall time of one run of a command, in milliseconds; a failed run stops the
# benchmark.
run_ms() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>"$work/last.err" || { echo "bench-features: failed: $*" >&2; cat "$work/last.err" >&2; exit 1; }
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }

# Aravis names a device by its id, or by its address.
arv_id=$(arv-tool-0.8 | grep -m1 "$serial" | sed -E 's/ \(.*//')
[[ -n $arv_id ]] || { echo "bench-features: arv-tool-0.8 does not see $serial" >&2; exit 1; }

load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "load average before: $(load) ($(nproc) cores)"
printf '%-27s %11s %11s %7s\n' "operation ($runs runs each)" "tevracam" "arv-tool" "ratio"
worst=0
worst_label=
# The two tools take turns, run by run, so that a change of the machine's
# load meets both alike; each row prints their medians and the ratio
# tevracam / arv-tool of the medians.
compare() {
    local label=$1 split ours=() theirs=()
    shift
    for ((split = 1; split <= $#; split++)); do [[ ${!split} == -- ]] && break; done
    for _ in $(seq "$runs"); do
        ours+=("$(run_ms "${@:1:split-1}")")
        theirs+=("$(run_ms "${@:split+1}")")
    done
    local a b
    a=$(median "${ours[@]}")
    b=$(median "${theirs[@]}")
    local hundredths=$((b > 0 ? (a * 100 + b / 2) / b : 0))
    printf '%-27s %8s ms %8s ms %4d.%02d\n' "$label" "$a" "$b" $((hundredths / 100)) $((hundredths % 100))
    if ((hundredths > worst)); then
        worst=$hundredths
        worst_label=$label
    fi
}

compare "info, by serial" "$tool" info --serial "$serial" -- arv-tool-0.8 -n "$arv_id" control Width
compare "info, by address" "$tool" info --address "$address" -- arv-tool-0.8 -a "$address" control Width
compare "get Width, by serial" "$tool" get --serial "$serial" Width -- arv-tool-0.8 -n "$arv_id" control Width
compare "get Width, by address" "$tool" get --address "$address" Width -- arv-tool-0.8 -a "$address" control Width
compare "set Width=640, by serial" "$tool" set --serial "$serial" Width=640 -- \
    arv-tool-0.8 -n "$arv_id" control Width=640
compare "set Width=640, by address" "$tool" set --address "$address" Width=640 -- \
    arv-tool-0.8 -a "$address" control Width=640
printf 'highest ratio: %d.%02d (%s); target at most 1.10\n' $((worst / 100)) $((worst % 100)) "$worst_label"
echo "load average after: $(load)"
