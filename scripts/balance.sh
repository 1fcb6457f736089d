#!/usr/bin/env bash
# The campaign's balance table without the test player's boosts: every LEVEL mission of
# the three chapters played headless on the built program directory by the steered and
# the passive squad (tests/game/test_campaign_balance.cpp, built as the program
# campaign_balance_table), for 8 seeds, in parallel processes. Prints one line per run
# and the table per mission, and fails when the steered squad misses a win or the
# passive squad earns more than three stars from MISSION1_3 on.
#   bash scripts/balance.sh [build dir] [-j N] [--seeds N] [--first-seed N]
# The seeds are the first seed and the ones after it. Without --first-seed the first
# seed is drawn at random (a run on the same seeds every time would only show the
# balance on them) and printed first, so that a failing run can be repeated.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
build="$src/build"
jobs=4
seeds=8
first=
usage() { echo "usage: bash scripts/balance.sh [build dir] [-j N] [--seeds N] [--first-seed N]" >&2; exit 2; }
whole() { [[ "$1" =~ ^[1-9][0-9]{0,8}$ ]]; }
while [ $# -gt 0 ]; do
    case "$1" in
        -j|--seeds|--first-seed)
            [ $# -ge 2 ] && whole "$2" || { echo "balance: $1 takes a whole number from 1 on, not '${2-}'" >&2; usage; }
            case "$1" in -j) jobs=$2 ;; --seeds) seeds=$2 ;; --first-seed) first=$2 ;; esac
            shift 2 ;;
        -*) usage ;;
        *) build=$1; shift ;;
    esac
done
# Drawn from 1 to 2^30: far more seeds than any run plays.
[ -n "$first" ] || first=$(( (RANDOM << 15 | RANDOM) + 1 ))
echo "balance: seeds $first to $((first + seeds - 1)) (repeat with --first-seed $first --seeds $seeds)"
bin="$build/tests/game/campaign_balance_table"
[ -x "$bin" ] || { echo "balance: $bin not built (cmake --build $build --target campaign_balance_table)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for ((i = 0; i < jobs; i++)); do
    mkdir -p "$work/$i"
    (cd "$work/$i" && ORVEX_BALANCE_SEEDS=$seeds ORVEX_BALANCE_FIRST_SEED=$first GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$i \
        "$bin" >"$work/$i.log" 2>&1) &
done
for job in $(jobs -p); do wait "$job" || status=1; done
grep -h '^balance:' "$work"/*.log | sort -V -k2,2 -k3,3 -k5,5 | sed 's/^balance: //'
echo
printf "%-11s %-7s %5s %6s %8s %10s\n" mission squad wins stars seconds "base lost"
# The table: per mission and squad, wins of the seeds, stars (lowest..highest), mean game
# seconds and mean base hit points lost.
grep -h '^balance:' "$work"/*.log | awk '
{ key = $2 " " $3; runs[key]++; if ($6 == "won") wins[key]++;
  s = $8; if (!(key in lo) || s < lo[key]) lo[key] = s; if (!(key in hi) || s > hi[key]) hi[key] = s;
  secs[key] += $9; base[key] += $13; }
END { for (k in runs) { split(k, p, " ");
    printf "%-11s %-7s %2d/%-2d %2d..%-2d %8.0f %9.0f%%\n", p[1], p[2], wins[k], runs[k], lo[k], hi[k],
           secs[k] / runs[k], base[k] / runs[k] } }' | sort -V
grep -h -A3 'Failure' "$work"/*.log | grep -E 'seed [0-9]+:' || true
if [ $status -eq 0 ]; then
    echo "balance: every mission balanced for seeds $first to $((first + seeds - 1))"
else
    echo "balance: FAILED for seeds $first to $((first + seeds - 1)) (repeat with --first-seed $first --seeds $seeds)" >&2
fi
exit $status
