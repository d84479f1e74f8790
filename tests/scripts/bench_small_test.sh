#!/usr/bin/env bash
# scripts/bench with the arguments given (CI's few-bed run), in a temporary
# folder of its own: it passes and leaves nothing behind there. The test
# cluster's folder (riv2-pg-*) is its harness's to remove, tested with it;
# runtime-USER is Qt's runtime folder when XDG_RUNTIME_DIR is not set, shared
# by every Qt program of the user.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d)"
# As root the cluster's server runs as postgres, below this folder.
chmod 711 "$tmp"
trap 'rm -rf "$tmp"' EXIT

TMPDIR="$tmp" bash "$root/scripts/bench" "$@"
status=$?

left="$(find "$tmp" -mindepth 1 -maxdepth 1 ! -name 'riv2-pg-*' ! -name "runtime-$(id -un)")"
if [ -n "$left" ]; then
  echo "FAILED: the bench left in its temporary folder:"
  ls -la "$tmp"
  status=1
fi
exit $status
