#!/usr/bin/env bash
# scripts/bench with the arguments given (CI's few-bed run), with a temporary
# folder and a runtime folder of its own: it passes and leaves nothing behind
# in them, its test cluster's folder (riv2-pg-*) included.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# As root the cluster's server runs as postgres, below the temporary folder.
chmod 711 "$work"
mkdir -m 711 "$work/tmp"
# Qt makes its runtime folder in the temporary folder when none is set.
mkdir -m 700 "$work/run"

TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/run" bash "$root/scripts/bench" "$@"
status=$?

left="$(find "$work/tmp" "$work/run" -mindepth 1 -maxdepth 1)"
if [ -n "$left" ]; then
  echo "FAILED: the bench left behind:"
  ls -la "$work/tmp" "$work/run"
  status=1
fi
exit $status
