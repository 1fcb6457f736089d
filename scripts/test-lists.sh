#!/usr/bin/env bash
# Prints what a build's tests are, so that two builds can be compared line by line (a change
# of how the tests are built or registered must keep every one of them):
#   entry NAME  COMMAND...   every CTest entry with the command it runs (the build's own
#                            programs named from the build folder, the source tree's files
#                            from the source tree), in CTest's order;
#   case PROGRAM SUITE.CASE  every case each test program holds (--gtest_list_tests), the
#                            programs in the order of their path;
# and, on standard error, how many of each.
#   bash scripts/test-lists.sh BUILD > BUILD.lists
#   diff OLD_BUILD.lists NEW_BUILD.lists
# A test program is one registered through orvex_add_test (tests/CMakeLists.txt): its entries
# carry ORVEX_TEST_LIMIT_S, which no other test does; the build must have made it.
set -euo pipefail
if [ $# != 1 ] || [ ! -f "$1/CTestTestfile.cmake" ]; then
  echo "usage: $0 BUILD (a configured and built build folder)" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
json=$(mktemp)
programs=$(mktemp)
out=$(mktemp)
trap 'rm -f "$json" "$programs" "$out"' EXIT
ctest --test-dir "$build" --show-only=json-v1 > "$json"
python3 - "$json" "$build" "$source_dir" "$programs" > "$out" <<'EOF'
import json, sys
data, build, source, programs_out = sys.argv[1:]
def rel(word):
    if word.startswith(build + "/"):
        return "<build>/" + word[len(build) + 1:]
    if word.startswith(source + "/"):
        return "<source>/" + word[len(source) + 1:]
    return word
programs = set()
for test in json.load(open(data))["tests"]:
    command = test.get("command", [])
    print("entry", test["name"], " ".join(rel(w) for w in command))
    environment = []
    for prop in test.get("properties", []):
        if prop["name"] == "ENVIRONMENT":
            environment = prop["value"]
    if command and any(e.startswith("ORVEX_TEST_LIMIT_S=") for e in environment):
        programs.add(command[0])
with open(programs_out, "w") as out:
    for program in sorted(programs):
        out.write(program + "\n")
EOF
while IFS= read -r program; do
  name=${program#"$build/"}
  if ! listed=$("$program" --gtest_list_tests); then
    echo "$0: $name --gtest_list_tests failed" >&2
    exit 1
  fi
  # GoogleTest lists a suite ("Suite.") and then its cases indented (a parameterised one
  # with a comment after it).
  printf '%s\n' "$listed" | awk -v p="$name" '
    /^[^ ]/ { suite = $1; next }
    /^  / { print "case", p, suite $1 }' >> "$out"
done < "$programs"
cat "$out"
echo "$(grep -c '^entry ' "$out" || true) CTest entries (those of its stage, the count CTest's -N listing gives)," \
     "$(wc -l < "$programs") test programs, $(grep -c '^case ' "$out" || true) cases in them" >&2
