#!/usr/bin/env bash
# Checks CI's time budget as a small CI machine sees it: runs .ci/run on two cores
# (taskset -c 0,1, or the cores MONOVUE_CI_CORES names) in a fresh clone of the committed HEAD,
# without a compiler cache (a cold CI machine has none; --warm keeps it), and prints the step
# times with the load average before and after: a busy host slows every step.
#   tools/ci-two-cores.sh [--warm] [--keep]    --keep leaves the clone for a look at its builds
set -euo pipefail
cd "$(dirname "$0")/.."
warm=false keep=false
for option in "$@"; do
  case "$option" in
    --warm) warm=true ;;
    --keep) keep=true ;;
    *) echo "usage: ci-two-cores.sh [--warm] [--keep]" >&2; exit 2 ;;
  esac
done
clone=$(mktemp -d "${TMPDIR:-/tmp}/monovue-ci.XXXXXX")
$keep || trap 'rm -rf "$clone"' EXIT
git clone -q --no-hardlinks . "$clone"
$warm || export CCACHE_DISABLE=1
echo "== $(git rev-parse --short HEAD) on cores ${MONOVUE_CI_CORES:-0,1} in $clone; load average $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
taskset -c "${MONOVUE_CI_CORES:-0,1}" "$clone/.ci/run" || status=$?
echo "== .ci/run ended with $status; load average $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
