#!/bin/bash
# The real program's start, from its launch to the main menu and its exit, headless,
# beside another build's: the calls of the stat family it makes (stat, lstat, fstatat,
# statx; strace, every thread) and its time (wall, and CPU as user + system), pinned to
# one core, the builds' runs interleaved (A B A B ...), medians.
#
# Each build runs in a run folder of its own, laid out the scripts' way; the first start
# makes the player's profile and is not counted, so every counted start is the usual one
# (a profile to load). The logs of the earlier starts are cleared before each start, so
# every start makes orvex-0001.log and both builds see the same folder.
#
# Usage: bench/start-stats.sh BUILD [BASE_BUILD] [RUNS]
#   BUILD, BASE_BUILD  build folders holding entry/orvex-game and app/native
#   RUNS               timed starts of each build (default 15)
#   START_CPU          the core to pin to (default 2)
# Prints one line per build: stat calls (all / naming a path / of names not there) and
# the medians of wall and CPU time.
set -u
src="$(cd "$(dirname "$0")/.." && pwd)"
source "$src/scripts/lib/run-folder.sh"
builds=("$1")
[ -n "${2:-}" ] && builds+=("$2")
runs=${3:-15}
cpu=${START_CPU:-2}
player="data/Talvik/Orvex_Game"
work=$(mktemp -d /tmp/orvex-start-XXXXXX)
trap 'rm -rf "$work"' EXIT

for i in "${!builds[@]}"; do
  b="$(cd "${builds[$i]}" && pwd)" || exit 2
  builds[$i]=$b
  [ -x "$b/entry/orvex-game" ] || { echo "start-stats: no program in $b/entry" >&2; exit 2; }
  orvex_lay_out_run_folder "$work/$i" "$b/app/native" || exit 2
  printf 'await 60000 %s/logs/orvex-0001.log Screen '"'"'MainMenu'"'"' shown.\nexit\n' "$player" > "$work/$i/menu.txt"
done

# One start of build i to the main menu and its exit; extra words go before the program.
start() {
  local i=$1; shift
  rm -f "$work/$i/$player"/logs/orvex-*.log
  (cd "$work/$i" && "$@" taskset -c "$cpu" "${builds[$i]}/entry/orvex-game" --headless --script menu.txt \
    > run.out 2>&1) || { echo "start-stats: a start of ${builds[$i]} failed:" >&2; cat "$work/$i/run.out" >&2; exit 1; }
  if grep -q "await gave up" "$work/$i/run.out"; then
    echo "start-stats: ${builds[$i]} never showed the main menu" >&2; exit 1
  fi
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

for i in "${!builds[@]}"; do start "$i"; done  # the profile is made

# The stat calls of one start: each thread's trace in a file of its own, so no call is
# cut in two. A call naming no path (fstat: "" with AT_EMPTY_PATH) is counted apart.
for i in "${!builds[@]}"; do
  rm -rf "$work/trace-$i"; mkdir "$work/trace-$i"
  start "$i" strace -f -ff -qq -e trace=%%stat -o "$work/trace-$i/t"
  cat "$work/trace-$i"/t.* | awk -v build="${builds[$i]}" '
    /^[a-z0-9_]*stat[a-z0-9_]*\(/ {
      all++
      if ($0 ~ /AT_EMPTY_PATH/ || $0 ~ /^fstat\(/) next
      named++
      if ($0 ~ /= -1 ENOENT/) missing++
    }
    END { printf "%s\n  stat calls: %d in all, %d naming a path, %d of them for names not there\n",
          build, all, named, missing }' > "$work/count-$i"
done

# The timed starts, interleaved.
for r in $(seq "$runs"); do
  for i in "${!builds[@]}"; do
    start "$i" /usr/bin/time -f "%e %U %S" -o "$work/time"
    read -r wall user sys < "$work/time"
    echo "$wall" >> "$work/wall-$i"
    awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }' >> "$work/cpu-$i"
  done
done

for i in "${!builds[@]}"; do
  cat "$work/count-$i"
  printf '  start to the menu and exit, %d runs on core %s: wall %.3f s, CPU %.3f s (medians)\n' "$runs" "$cpu" \
    "$(median < "$work/wall-$i")" "$(median < "$work/cpu-$i")"
done
