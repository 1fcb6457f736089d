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
# balance on them) and printed first, so that a failing run can be repeated; the test
# command runs it on fixed seeds (scripts/test.sh).
# Every failure says why: the program not built or not starting, a shard that crashed or
# ended without naming a failed mission, a run missing from the table, and each failed
# mission with its seed.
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
# Each shard runs in a folder of its own: a build folder given relative to here is made
# absolute before any of them leaves it.
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
# Drawn from 1 to 2^30: far more seeds than any run plays.
[ -n "$first" ] || first=$(( (RANDOM << 15 | RANDOM) + 1 ))
last=$((first + seeds - 1))
echo "balance: seeds $first to $last (repeat with --first-seed $first --seeds $seeds)"
failed() {
    echo "balance: FAILED for seeds $first to $last (repeat with --first-seed $first --seeds $seeds)" >&2
    exit 1
}
# The last lines a process wrote, indented under the line that names it.
tail_of() { tail -n "${2:-12}" "$1" | sed 's/^/    /' >&2; }
# " while playing TEST" for the last test a shard started, if it started one.
playing() {
    local test
    test=$(grep '^\[ RUN      \]' "$1" | tail -n 1 | sed 's/^\[ RUN      \] *//')
    [ -z "$test" ] || echo " while playing $test"
}

bin="$build/tests/game/campaign_balance_table"
if [ ! -x "$bin" ]; then
    echo "balance: $bin is not built (cmake --build $build --target campaign_balance_table)" >&2
    failed
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/balance-XXXXXX")
trap 'rm -rf "$work"' EXIT
# The program lists its missions without playing them: one that does not start says so
# here, once, and the count of runs to expect comes from its list.
listed=0
"$bin" --gtest_list_tests >"$work/list" 2>&1 || listed=$?
if [ "$listed" -ne 0 ]; then
    echo "balance: $bin does not start (exit $listed):" >&2
    tail_of "$work/list"
    failed
fi
missions=$(grep -c '^  ' "$work/list" || true)
if [ "$missions" -eq 0 ]; then
    echo "balance: $bin lists no mission to play:" >&2
    tail_of "$work/list"
    failed
fi
expected=$((missions * seeds * 2))

pids=()
for ((i = 0; i < jobs; i++)); do
    mkdir -p "$work/$i"
    (cd "$work/$i" && ORVEX_BALANCE_SEEDS=$seeds ORVEX_BALANCE_FIRST_SEED=$first GTEST_TOTAL_SHARDS=$jobs \
        GTEST_SHARD_INDEX=$i exec "$bin") >"$work/$i.log" 2>&1 &
    pids+=($!)
done
codes=()
for i in "${!pids[@]}"; do
    code=0
    wait "${pids[$i]}" || code=$?
    codes[i]=$code
done

grep -h '^balance:' "$work"/*.log >"$work/runs" || true
sort -V -k2,2 -k3,3 -k5,5 "$work/runs" | sed 's/^balance: //'
echo
printf "%-11s %-7s %5s %6s %8s %10s\n" mission squad wins stars seconds "base lost"
# The table: per mission and squad, wins of the seeds, stars (lowest..highest), mean game
# seconds and mean base hit points lost.
awk '
{ key = $2 " " $3; runs[key]++; if ($6 == "won") wins[key]++;
  s = $8; if (!(key in lo) || s < lo[key]) lo[key] = s; if (!(key in hi) || s > hi[key]) hi[key] = s;
  secs[key] += $9; base[key] += $13; }
END { for (k in runs) { split(k, p, " ");
    printf "%-11s %-7s %2d/%-2d %2d..%-2d %8.0f %9.0f%%\n", p[1], p[2], wins[k], runs[k], lo[k], hi[k],
           secs[k] / runs[k], base[k] / runs[k] } }' "$work/runs" | sort -V

status=0
# Each failed check, one line each: the mission and seed its message names, or the whole
# message when it names none (the shipped data not found, say).
for ((i = 0; i < jobs; i++)); do
    awk '
    function flush() { if (open) print "balance: failed: " (named != "" ? named : block); open = 0 }
    / Failure$/ { flush(); open = 1; block = $0; named = ""; next }
    open && (/^\[/ || /^balance:/) { flush(); next }
    open { block = block "\n    " $0; if ($0 ~ /^MISSION[0-9]+_[0-9]+ seed [0-9]+/) named = $0 }
    END { flush() }' "$work/$i.log" >&2
done
for ((i = 0; i < jobs; i++)); do
    code=${codes[$i]}
    [ "$code" -ne 0 ] || continue
    status=1
    shard="shard $((i + 1)) of $jobs"
    if [ "$code" -gt 128 ]; then
        echo "balance: $shard crashed (signal $((code - 128)), SIG$(kill -l $((code - 128)) 2>/dev/null || echo '?'))$(playing "$work/$i.log"); its last lines:" >&2
        tail_of "$work/$i.log"
    elif [ "$code" -eq 126 ] || [ "$code" -eq 127 ]; then
        echo "balance: $shard could not start (exit $code):" >&2
        tail_of "$work/$i.log"
    elif ! grep -q '^\[  FAILED  \]' "$work/$i.log"; then
        echo "balance: $shard ended with exit $code without a failed mission$(playing "$work/$i.log"); its last lines:" >&2
        tail_of "$work/$i.log"
    fi
done
played=$(wc -l <"$work/runs")
if [ "$played" -ne "$expected" ]; then
    echo "balance: $played of the $expected runs ($missions missions, seeds $first to $last, two squads) printed their line" >&2
    status=1
fi
[ "$status" -eq 0 ] || failed
echo "balance: every mission balanced for seeds $first to $last"
