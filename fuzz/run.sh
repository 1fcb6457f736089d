#!/usr/bin/env bash
# Runs every fuzz program of build-fuzz over its seeds and its kept corpus for a bounded
# number of runs.
# Usage: fuzz/run.sh BUILD_DIR SCALE  (SCALE multiplies the run counts and time limits; 1
# in the test command, larger in scripts/fuzz-long.sh). Each program starts from the
# seeds the build wrote (BUILD_DIR/seeds/<target>/, when it wrote any) and its kept corpus
# (fuzz/corpus/<target>/: the hand-written seeds and what the last campaign kept; read
# only here); new inputs go to
# BUILD_DIR/fuzz-work/<target>/, crashes to BUILD_DIR/fuzz-crashes/<target>/. A fuzz
# program the list below does not know fails the run, so that none is left out.
set -euo pipefail
build=$(cd "$1" && pwd)
scale=${2:-1}
corpus=$(cd "$(dirname "$0")" && pwd)/corpus
# Run counts: half of what the measurements below gave each program, so that the whole pass, one
# program per core, takes about a minute on two cores (longer campaigns: scripts/fuzz-long.sh).
# Measured at twice these counts: the image, RLE, sequence and font loaders are slower per input (each also goes
# through a file and, for images, decodes twice) and get about six seconds each, as do the script reader,
# the music tracks, the download cache and the numbered-frame sequences (which decode, pack, write and
# read back up to eight images per input: a few dozen inputs a second).
# The effect file runner and the model reader get about six seconds each as well (measured: 20000 runs
# in about ten seconds each). The news reader writes and reads the state file per input (measured: 20000
# runs in 39 seconds). The leaderboards database writes its file (with a sync) at least once per input, so
# it gets a few thousand runs (measured: 3000 in 6 seconds).
# The saved-game and statistics readers work in memory (measured: 200000 runs in 2 seconds and under 1).
# The program-wide readers are the slowest per input and get a few seconds each: the player's files
# write and sync the profiles at least once per input (measured: 1600 runs in 20 seconds), the content
# target builds a battlefield, sets up a mission and plays 40 frames of it (1300 runs in 20 seconds),
# the UI script runner builds a set (11000 in 20 seconds), the developer tools' loaders read and write
# back a terrain or outline file (6000 in 20 seconds). The drawing-state program draws each input in an
# engine frame on the software renderer, which compiles its shaders in the first seconds (measured on a busy
# machine: 3000 runs from the seeds in 12 seconds, 20000 in 28; 3000 in 3 on a quieter one). The
# screen-values program builds a screen's UI set again, shows it and draws it for every input (measured:
# 100 runs in 5 seconds; 6 to 12 runs a second on a busy machine; a finding in the game's screens after 65
# to 125 runs while they had one, none in 100 once): 200 runs, about 10 seconds. Its seeds set every
# numeric property of every widget kind at an ordinary value and past each end of its range (three
# inputs a kind, about 50 of the 200 runs): a property whose value is not held, or a sum of held
# values that overflows, fails in the first of them (the list box's paddings did, in the 90th run).
# The battle-data program
# sets a mission up from data with changed numbers and plays and draws six seconds of its battle per input
# (measured: 9 runs a second on a busy machine, 20 on a quieter one; with the vector field's edge samples
# or the path's arrows left unbounded it found the hang and the flood after about 500 runs, and the kept
# corpus holds both inputs, which take under half a second now): 300 runs, 15 to 35 seconds.
declare -A runs=([fuzz_xml_reader]=60000 [fuzz_database]=37500 [fuzz_settings]=22500 [fuzz_pak]=37500 [fuzz_wav]=37500
                 [fuzz_png]=2500 [fuzz_jpg]=1500 [fuzz_tga]=1500 [fuzz_rle]=1500 [fuzz_bms]=2500 [fuzz_mft]=1000
                 [fuzz_font_source]=600 [fuzz_script]=50000 [fuzz_mp3]=5000 [fuzz_http_cache]=7500
                 [fuzz_bms_frames]=150 [fuzz_app_database]=6000 [fuzz_app_csv]=5000
                 [fuzz_language]=2000 [fuzz_effect]=6000 [fuzz_model]=6000 [fuzz_news]=1500
                 [fuzz_leaderboards_db]=1500 [fuzz_savegame]=100000 [fuzz_stats]=50000
                 [fuzz_player_files]=300 [fuzz_content]=200 [fuzz_ui_script]=1500 [fuzz_dev_tools]=750
                 [fuzz_draw_state]=3000 [fuzz_screen_values]=200 [fuzz_battle_data]=300)
# The longest one input may take, in seconds (-timeout; 10 s for the others): the drawing
# programs' inputs take well under a second, and a screen or a widget that works without
# end on a value (a ruler of a billion tiles) is a finding; so is a battle whose set-up or
# frames work without end on a number of the data (an obstacle a million times its size, a
# path of a billion units). Every other input takes milliseconds: a loader whose work
# follows what a file declares rather than what it holds (a PNG of 57 bytes whose text
# chunk declares a gigabyte kept libpng busy for 20 to 170 seconds) is a finding too.
# Except for the PNG program: the largest image a PNG of a few kilobytes can legally hold
# (8192x8192, 1-bit grey or a 1-bit palette, 8 KB) is 256 MB of pixels, decoded twice and
# compared pixel by pixel per input; most of that time is the first touch of 512 MB of new
# pages. Measured at 14 to 23 seconds (11 to 17 of CPU) on a virtual machine loaded at 20
# to 26 on 8 cores, so it gets the drawing programs' 25. Such inputs are left out of the
# seeds, where every run would pay for them; the image tests decode them in the normal
# build. (A JPEG, TGA or RLE bitmap of that size cannot fit in the 20000 bytes an input may have.)
declare -A unit_limit=([fuzz_draw_state]=25 [fuzz_screen_values]=25 [fuzz_battle_data]=25 [fuzz_png]=25)
# The most one allocation may ask for, in MB (-malloc_limit_mb): the largest image a
# decoder accepts takes 256 MB of pixels; that PNG asked for 1 GB at once.
malloc_limit=512
targets=(fuzz_xml_reader fuzz_database fuzz_settings fuzz_pak fuzz_wav fuzz_png fuzz_jpg fuzz_tga fuzz_rle fuzz_bms
         fuzz_mft fuzz_font_source fuzz_script fuzz_mp3 fuzz_http_cache fuzz_bms_frames fuzz_app_database fuzz_app_csv
         fuzz_language fuzz_effect fuzz_model fuzz_news fuzz_leaderboards_db fuzz_savegame fuzz_stats
         fuzz_player_files fuzz_content fuzz_ui_script fuzz_dev_tools fuzz_draw_state fuzz_screen_values
         fuzz_battle_data)
status=0
for program in "$build"/fuzz/fuzz_*; do
  name=$(basename "$program")
  if [ -x "$program" ] && [ -z "${runs[$name]+set}" ]; then
    echo "fuzz: $name is built but has no run count in fuzz/run.sh"
    status=1
  fi
done
# One fuzz program per core at a time (FUZZ_JOBS overrides): each works alone in its own
# scratch directory, work folder and log.
fuzz_one() {
  local t=$1 n work crashes dirs
  n=$((runs[$t] * scale))
  work="$build/fuzz-work/$t"
  crashes="$build/fuzz-crashes/$t"
  mkdir -p "$work" "$crashes"
  dirs=("$work")
  [ -d "$build/seeds/$t" ] && dirs+=("$build/seeds/$t")
  [ -d "$corpus/$t" ] && dirs+=("$corpus/$t")
  # The programs change into a scratch directory, so every path given is absolute.
  if "$build/fuzz/$t" -runs="$n" -max_total_time=$((60 * scale)) -timeout="${unit_limit[$t]:-10}" -max_len=20000 -rss_limit_mb=2048 \
       -malloc_limit_mb="$malloc_limit" \
       -artifact_prefix="$crashes/" -print_final_stats=1 "${dirs[@]}" > "$build/fuzz-work/$t.log" 2>&1; then
    echo "fuzz: $t $(grep -m1 'stat::number_of_executed_units' "$build/fuzz-work/$t.log" | awk '{print $2}') runs, no crash"
  else
    echo "fuzz: $t FAILED (see $build/fuzz-work/$t.log and $crashes)"
    tail -40 "$build/fuzz-work/$t.log"
    return 1
  fi
}
# The programs' scratch folders go to a memory filesystem where there is one: the programs
# that save (the databases, the leaderboards, the news state, the player's files) write and
# sync a file for every input, which on a disk is most of their time (the database reader
# ran 600 inputs a second under /tmp on a virtual disk, 4000 under /dev/shm).
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
source "$(dirname "$0")/../scripts/lib/parallel-each.sh"
parallel_each "${FUZZ_JOBS:-$(nproc)}" fuzz_one "${targets[@]}" || status=1
exit $status
