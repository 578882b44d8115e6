#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks that no installed library
# exports the test control (camtest::) nor is the test-control library. The
# test-control library of the build tree must export it, so that a pattern
# that no longer matches the symbols' names cannot pass unnoticed.
set -euo pipefail
build_dir=$1
test_library=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The symbols are read whole first: grep -q would stop reading early, and nm's
# broken pipe would fail the pipeline under pipefail.
exports_test_control() {
  local symbols
  symbols=$(nm -D --defined-only -C "$1")
  grep -q 'camtest::' <<<"$symbols"
}

if ! exports_test_control "$test_library"; then
  echo "$test_library exports no camtest:: symbol: the check below would prove nothing"; exit 1
fi

cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
mapfile -t libraries < <(find "$work/prefix" -name '*.so*' -type f)
if [[ ${#libraries[@]} -eq 0 ]]; then
  echo "nothing installed"; exit 1
fi
status=0
for library in "${libraries[@]}"; do
  case $(basename "$library") in
    libtevracamsdk-test*) echo "the test-control library is installed: $library"; status=1 ;;
  esac
  if exports_test_control "$library"; then
    echo "$library exports test control:"; nm -D --defined-only -C "$library" | grep 'camtest::'; status=1
  fi
done
[[ $status -eq 0 ]] && echo "${#libraries[@]} installed libraries, none with test control"
exit $status
