#!/bin/bash
# The unattended campaign's memory: the real program, headless, in developer mode with
# the automated test player (as scripts/autoplay.sh runs its campaign process), plays the
# campaign through its result screens; the resident memory (VmRSS) is read each time a
# battle ends (the test player's "battle '...' ended with" line), and the plateau is the
# median of the last ten of those readings. Printed beside another build's plateau,
# measured the same way when BASE_BUILD is given, else beside the figure recorded for
# the build before the pictures' freed memory was handed back (bench/RESULTS.md).
#
# Usage: bench/campaign-memory.sh BUILD [BASE_BUILD]
#   BUILD, BASE_BUILD  build folders holding entry/orvex-game and app/native
#   CAMPAIGN_SEED      the run's seed (default 4242)
#   CAMPAIGN_RESULTS   result screens the campaign plays to (default 60; 30 shows the
#                      plateau's rise in half the time, not its level)
#   CAMPAIGN_CPU       the core to pin to (default 2)
# Prints, per build, the readings battle by battle (MB), the plateau and the peak (VmHWM).
set -u
src="$(cd "$(dirname "$0")/.." && pwd)"
source "$src/scripts/lib/run-folder.sh"
seed=${CAMPAIGN_SEED:-4242}
results=${CAMPAIGN_RESULTS:-60}
cpu=${CAMPAIGN_CPU:-2}
# The plateau recorded for the build before (ad603760) on seed 4242, 60 result screens.
recorded_base_mb=207
work=$(mktemp -d /tmp/orvex-campaign-memory-XXXXXX)
trap 'rm -rf "$work"' EXIT

# One campaign of build folder $1 in run folder $2; prints "reading ... | plateau peak".
campaign() {
  local b="$1" dir="$2"
  orvex_lay_out_run_folder "$dir" "$b/app/native" || return 2
  local out="$dir/stdout.txt"
  : > "$out"
  ( cd "$dir" && LIBGL_ALWAYS_SOFTWARE=1 XDG_DATA_HOME="$dir/xdg" exec taskset -c "$cpu" "$b/entry/orvex-game" \
      --headless --developer --features AUTO_TESTING_MODE --seed "$seed" \
      --autoplay-stop "$results" --autoplay-limit 900 > "$out" 2>&1 ) &
  local pid=$! seen=0 n readings=() peak=0 kb
  while kill -0 "$pid" 2>/dev/null; do
    n=$(grep -c "^AI player: battle '.*' ended with" "$out")
    if [ "$n" -gt "$seen" ]; then
      seen=$n
      kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
      [ -n "$kb" ] && readings+=($((kb / 1024)))
    fi
    kb=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
    [ -n "$kb" ] && peak=$((kb / 1024))
    sleep 0.2
  done
  wait "$pid"
  local rc=$?
  [ "$rc" = 0 ] || { echo "campaign-memory: $b/entry/orvex-game ended with status $rc ($out)" >&2; return 1; }
  [ "${#readings[@]}" -ge 10 ] || { echo "campaign-memory: only ${#readings[@]} battles ended" >&2; return 1; }
  local plateau
  plateau=$(printf '%s\n' "${readings[@]: -10}" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }')
  echo "${readings[*]} | $plateau $peak"
}

report() {  # label line
  local label="$1" line="$2"
  local readings=${line% | *} figures=${line##* | }
  echo "$label"
  echo "  RSS at each battle's end (MB): $readings"
  echo "  plateau (median of the last ten): ${figures% *} MB; peak (VmHWM): ${figures#* } MB"
}

b="$(cd "$1" && pwd)" || exit 2
line=$(campaign "$b" "$work/build") || exit 1
report "$b (seed $seed, $results result screens)" "$line"
if [ -n "${2:-}" ]; then
  base="$(cd "$2" && pwd)" || exit 2
  base_line=$(campaign "$base" "$work/base") || exit 1
  report "$base (seed $seed, $results result screens)" "$base_line"
else
  echo "the build before (ad603760), recorded: plateau $recorded_base_mb MB (seed 4242, 60 result screens)"
fi
