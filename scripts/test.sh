#!/usr/bin/env bash
# Builds everything and runs every test: once as a normal build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer; then the loaders are fuzzed for a
# bounded number of runs and the threaded tests run under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/stages.sh
stage "set-up"
bash scripts/deps.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
# The cases of every test program in a shuffled order, in every stage (its seed logged).
source scripts/lib/test-order.sh

# Every build here keeps line tables only (scripts/lib/line-tables.sh): a run that fills
# the disk fails in whatever stage meets it.
source scripts/lib/line-tables.sh
# The normal build is made with clang, as the sanitizer, fuzz and ThreadSanitizer builds
# are: its some 390 test sources are most of its work, and clang reads their shared
# precompiled header in a fraction of the time GCC takes to load its own. Measured on
# 7e9d8db0 (2026-12-16, clean, no compiler cache, the default targets, three jobs, on a
# machine of eight cores shared with other builds, load 28 at the start and 18 to 52
# during it): clang took 2,752 s of CPU (user and system; 38 min 24 s of wall time), the
# test sources 49 % of its job time; the same compiles one at a time, on one core, took
# GCC 1.9 times clang's CPU for a sample of 16 test sources and 1.15 times for 8 library
# sources, about 4,100 s over the whole build (docs/ci.md). GCC still builds the player's
# program, among the late builds below (stage "GCC build"), so that a warning only GCC
# gives fails the run too.
stage "build"
CC=clang CXX=clang++ cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "$line_tables_c" "$line_tables_cxx"
cmake --build build -j "$jobs"
# ThreadSanitizer: only the test programs that run engine threads.
tsan_clean=(tests/core/test_threads tests/core/test_log tests/tsan/test_threads_stress tests/tsan/test_audio_stress
            tests/audio/test_play_gates tests/audio/test_capture tests/audio/test_sound_lifecycle
            tests/tsan/test_bitmaps_stress tests/gfx/test_bitmap_pool tests/tsan/test_fonts_stress
            tests/gfx/test_bitmap_load
            tests/app/services/test_data_threads tests/app/services/test_luaman_threads
            tests/app/ui/test_screen_threads tests/app/ui/test_timeline_threads
            tests/app/ui/test_partfx_threads
            tests/app/services/test_prog_quit tests/app/ui/test_ui_textbox_threads
            tests/online/test_news_threads tests/app/ui/test_ui_widget_threads
            tests/online/test_online_threads
            tests/game/test_scape_threads
            tests/game/screens/test_loading tests/gfx/test_driver_preload)
# The fuzz, ThreadSanitizer and GCC builds go on beside the stages that follow, at the lowest
# priority: the tests, the unattended runs and the balance leave a part of the cores idle
# (about a sixth of two cores while the tests wait on threads, sleeps and the programs they
# start), which these builds take, while every stage at the normal priority has the cores
# first. Their stages below wait for what is left of them.
late_builds_log=$PWD/build/late-builds.log
# The ThreadSanitizer build makes some twenty programs, whose links the layers linked
# statically cost little: it keeps them static, as the fuzz build does (no tests).
# Both compile the sources in batches (CMAKE_UNITY_BUILD: the headers are read once a batch):
# measured on six cores, the fuzz build took 273 s of CPU so against 498 s one source at a
# time, the ThreadSanitizer build's programs 198 s against 455 s. The GCC build compiles and
# links every library and program scripts/run.sh makes (the player's program and the build
# tools), one source at a time as it does (target orvex_code): its check is that they
# compile with GCC, warnings as errors; the content the tools make is the normal build's,
# made and checked there, and the GCC build makes none.
late_builds() {  # the ThreadSanitizer build's targets
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVEX_FUZZ=ON -DORVEX_TESTS=OFF -DORVEX_DESKTOP=OFF -DORVEX_BENCH=OFF -DCMAKE_UNITY_BUILD=ON \
    "$line_tables_c" "$line_tables_cxx" &&
  cmake --build build-fuzz -j "$jobs" --target fuzz_all &&
  echo "== fuzz build done" &&
  CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEX_TSAN=ON \
    -DORVEX_DESKTOP=OFF -DORVEX_BENCH=OFF -DCMAKE_UNITY_BUILD=ON -DORVEX_SHARED_LIBS=OFF \
    "$line_tables_c" "$line_tables_cxx" &&
  cmake --build build-tsan -j "$jobs" --target "$@" &&
  echo "== ThreadSanitizer build done" &&
  CC=gcc CXX=g++ cmake -S . -B build-gcc -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVEX_TESTS=OFF -DORVEX_BENCH=OFF "$line_tables_c" "$line_tables_cxx" &&
  cmake --build build-gcc -j "$jobs" --target orvex_code &&
  echo "== GCC build done"
}
# Waits until the late builds' log holds LINE; fails, showing the log, when they ended
# without it.
wait_late_builds() {
  while ! grep -qx -- "$1" "$late_builds_log"; do
    if ! kill -0 "$late_builds_pid" 2>/dev/null; then
      grep -qx -- "$1" "$late_builds_log" && return 0
      tail -60 "$late_builds_log"
      echo "test.sh: the late builds ended before \"$1\" (their whole log: $late_builds_log)"
      return 1
    fi
    sleep 1
  done
}
tsan_targets=()
for t in "${tsan_clean[@]}"; do tsan_targets+=("$(basename "$t")"); done
export -f late_builds
export jobs
# In a session of their own, so that a run that ends early stops every process of them. A
# new session is a scheduling group of its own where the kernel groups sessions
# (autogroup), and groups share the cores evenly whatever their processes' nice values: the
# group is given the lowest priority too, or the builds would take half of the cores.
setsid nice -n 19 bash -c 'echo 19 2>/dev/null > /proc/self/autogroup; late_builds "$@"' late_builds \
  "${tsan_targets[@]}" > "$late_builds_log" 2>&1 &
late_builds_pid=$!
trap 'status=$?; set +e; kill -- -"$late_builds_pid" 2>/dev/null || true; (exit $status); stage_table' EXIT

# Three times as many tests as cores: most of them wait (on threads, sleeps, the
# rasteriser, programs they start) more than they compute (on two cores the whole run took
# 181 s so against 208 s with twice as many). Every stage that runs tests through CTest
# fails when it finds none (--no-tests=error): a build that lost its tests does not pass.
stage "tests"
ctest --test-dir build --no-tests=error -j $((3 * jobs))
# The unattended run of the real program over the shipped missions (two cores).
stage "unattended run"
taskset -c 0,1 bash scripts/autoplay.sh --ci -j 2
# The campaign's balance: every LEVEL mission played by the steered and the passive squad
# on the fixed seeds 700001 to 700008, which it was not tuned on (two cores, two shards:
# the missions split evenly between them), so that a change to the data or the game that
# upsets a mission fails here; a run of scripts/balance.sh of its own draws seeds nobody
# has tried.
stage "balance"
taskset -c 0,1 bash scripts/balance.sh build -j 2 --first-seed 700001 --seeds 8

# The benchmarks are timed in release builds only (bench/run.sh): none in this one.
# The code under test at -O1, as AddressSanitizer advises (its tests run a fifth faster than
# at -O0), with line tables only (-g1: reports keep their files and lines, the objects and
# the links of some 260 test programs are a fraction of full debug information's).
# Its art, sounds and music are copied from the normal build's program directory, made from
# the same sources (the tools that make them are tested under the sanitizers all the same).
# It is built with clang, as the normal build is: it took 2,327 s of CPU against GCC's
# 4,015 s for the same tree, most of it the test sources, whose shared precompiled header
# clang reads in a fraction of the time GCC's takes to load (1 s of every test source's
# compile).
# Its program directory is checked once, in its tests stage (content_check_shipped, the
# sanitizer build's own orvex-contentcheck over it), not also as a step of the build
# (ORVEX_CONTENT_CHECK_STEP=OFF): the same tool, arguments and directory.
stage "sanitizer build"
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVEX_SANITIZE=ON -DORVEX_BENCH=OFF \
  "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
  "-DORVEX_CONTENT_MADE_IN=$PWD/build/app/native" -DORVEX_CONTENT_CHECK_STEP=OFF
cmake --build build-asan -j "$jobs"
# llvmpipe draws on each test's own thread (LP_NUM_THREADS=0): on two cores its threads
# only add switching. Two tests per core: the sanitizer build's tests wait on threads,
# sleeps and the programs they start as the normal build's do (on two cores the stage took
# 307 s so against 420 s with one per core).
# LeakSanitizer's tracer used to crash at exit now and then after a test had passed
# ("Tracer caught signal 11"): platform/sanitizer_runtime.cpp turns off what misled it.
# Tests that time out here (under load) or meet the tracer's crash, without a sanitizer's
# report in their output, run once more, one at a time, and pass when they pass again; such
# a tool crash is forgiven by one more run without the leak check. Any other failure fails
# the run, and so does a report (AddressSanitizer, UndefinedBehaviorSanitizer, a leak) even
# when it came once: the rerun reads each failed test's first output and time from CTest's
# log (scripts/rerun-sanitizer-failures.sh).
# LP_PERF is given as the renderer sets it (gfx/driver-preload.h), so that test processes
# run with the program's environment.
export LP_PERF=${LP_PERF:-no_rast_linear}
# The sanitizer tests are those where a memory fault or undefined behaviour can hide: every
# unit test and every program test (the program's flows over the player's folder, its
# menus, battles and chapter ends, and the program files it reads: they run here only),
# less the long scenes the sanitizer unattended run below plays; those, the tests whose
# subject is the shipped content as a whole, and the unattended run's harness, ran in the
# normal build above.
stage "sanitizer tests"
# Each program runs whole, its cases shuffled with the seed of the normal stage: every
# case's start and stop leave the process as it found them.
if ! LP_NUM_THREADS=0 ctest --test-dir build-asan --no-tests=error -j $((2 * jobs)); then
  LP_NUM_THREADS=0 bash scripts/rerun-sanitizer-failures.sh build-asan
fi
# The same run under the sanitizers: the campaign and the first mission of each mode but LEVEL.
stage "sanitizer unattended run"
taskset -c 0,1 bash scripts/autoplay.sh --ci --asan -j 2

# Fuzzing: every loader that takes bytes from a file, a bounded number of runs each
# (clang with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer).
stage "fuzz build"
wait_late_builds "== fuzz build done"
stage "fuzz runs"
bash fuzz/run.sh build-fuzz 1

stage "ThreadSanitizer build"
wait_late_builds "== ThreadSanitizer build done"
export TSAN_OPTIONS="halt_on_error=0 exitcode=66 second_deadlock_stack=1 suppressions=$PWD/tests/tsan/tsan.supp"
# One program per core at a time; each one's output is printed whole, in the list's order.
tsan_one() {
  echo "tsan: $1"
  LIBGL_ALWAYS_SOFTWARE=1 timeout 600 "build-tsan/$1"
}
source scripts/lib/parallel-each.sh
stage "ThreadSanitizer programs"
parallel_each "$jobs" tsan_one "${tsan_clean[@]}"

# The player's program and the build tools as scripts/run.sh compiles them, with GCC (the
# layers static, no tests, no content), in a folder of its own: the game compiles with both
# compilers, warnings as errors in each.
stage "GCC build"
wait_late_builds "== GCC build done"
