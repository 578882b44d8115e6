#!/usr/bin/env bash
# Replays every fuzz target's corpus (fuzz/corpus/<target>/) on a build made
# with source-based coverage (fuzz/CMakeLists.txt, TEVRA_FUZZ_COVERAGE=ON) and
# prints the lines each source file of the libraries ran:
#   PATH COVERED/TOTAL NN.N %
# then the totals for TevraCamera/ and camsdk/ (the camera library).
# Usage: scripts/fuzz-coverage.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:?usage: scripts/fuzz-coverage.sh BUILD_DIR}
profiles="$build_dir/profiles"
rm -rf "$profiles"
mkdir -p "$profiles"

export TEVRA_PROVIDERS=sim
objects=()
for target in "$build_dir"/fuzz_*; do
  [[ -x $target && -f $target ]] || continue
  name=$(basename "$target")
  corpus="fuzz/corpus/$name"
  if [[ ! -d $corpus ]]; then
    echo "fuzz-coverage: $name has no corpus in $corpus" >&2
    exit 1
  fi
  LLVM_PROFILE_FILE="$profiles/$name-%p-%m.profraw" "$target" -runs=0 "$corpus" >"$profiles/$name.log" 2>&1 || {
    echo "fuzz-coverage: $name failed on its corpus; log $profiles/$name.log" >&2
    tail -n 20 "$profiles/$name.log" >&2
    exit 1
  }
  objects+=("$target")
done
# The libraries the targets load hold most of the code.
while IFS= read -r library; do objects+=("$library"); done < <(find "$build_dir/tevra" -name 'lib*.so.*' -type f)

llvm-profdata merge -sparse "$profiles"/*.profraw -o "$profiles/merged.profdata"
object_args=("${objects[0]}")
for object in "${objects[@]:1}"; do object_args+=(-object "$object"); done
llvm-cov export -summary-only -instr-profile="$profiles/merged.profdata" "${object_args[@]}" >"$profiles/summary.json"

python3 - "$PWD" "$profiles/summary.json" <<'PY'
import json, sys
root, summary = sys.argv[1].rstrip("/") + "/", sys.argv[2]
files = {}
for data in json.load(open(summary))["data"]:
    for entry in data["files"]:
        path = entry["filename"]
        if not path.startswith(root):
            continue
        path = path[len(root):]
        if path.startswith(("fuzz/", "tests/")):
            continue
        lines = entry["summary"]["lines"]
        covered, total = files.get(path, (0, 0))
        files[path] = (max(covered, lines["covered"]), max(total, lines["count"]))
def line(name, covered, total):
    percent = 100.0 * covered / total if total else 0.0
    print(f"{name} {covered}/{total} {percent:.1f} %")
for path in sorted(files):
    line(path, *files[path])
for part in ("TevraCamera/", "camsdk/"):
    chosen = [files[p] for p in files if p.startswith(part)]
    line(f"total {part}", sum(c for c, _ in chosen), sum(t for _, t in chosen))
PY
