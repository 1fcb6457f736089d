#!/usr/bin/env bash
# Prints the seconds each test took in a whole run of the normal and of the sanitizer
# stage, as tests/test-seconds.txt holds them (the order a parallel run starts the tests
# in, tests/CMakeLists.txt): read from the records CTest keeps in each build after a run
# (Testing/Temporary/CTestCostData.txt: a test's name, its runs, its mean seconds).
#   bash scripts/test-seconds.sh NORMAL_BUILD SANITIZER_BUILD > tests/test-seconds.txt
# Run each stage whole first, as scripts/test.sh runs it, on the cores it is meant for.
set -euo pipefail
if [ $# != 2 ]; then
  echo "usage: $0 NORMAL_BUILD SANITIZER_BUILD" >&2
  exit 2
fi
for build in "$1" "$2"; do
  if [ ! -s "$build/Testing/Temporary/CTestCostData.txt" ]; then
    echo "$0: $build holds no record of a run ($build/Testing/Temporary/CTestCostData.txt)" >&2
    exit 1
  fi
done
echo "# The seconds each test took in a whole run of its stage (normal build, sanitizer build;"
echo "# - where that build does not run it), made by scripts/test-seconds.sh. Only their order"
echo "# counts: a parallel run starts the longest first."
# The records end at a line of "---" (the names of the tests that failed follow).
awk '
  FNR == 1 { file++ }
  /^---$/ { skip[file] = 1 }
  skip[file] || NF != 3 { next }
  {
    s = int($3 + 0.5); if (s < 1) s = 1
    if (!($1 in seen)) { seen[$1] = 1; names[++n] = $1 }
    t[file, $1] = s
  }
  END {
    for (i = 1; i <= n; i++) {
      a = ((1, names[i]) in t) ? t[1, names[i]] : "-"
      b = ((2, names[i]) in t) ? t[2, names[i]] : "-"
      print names[i], a, b
    }
  }' "$1/Testing/Temporary/CTestCostData.txt" "$2/Testing/Temporary/CTestCostData.txt" | sort
