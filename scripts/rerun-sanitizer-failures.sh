#!/usr/bin/env bash
# Runs the tests that failed in the last CTest run of a sanitizer build directory again,
# one at a time, and judges each by its first run's output (CTest's Testing/Temporary/
# LastTest.log) as well as by the rerun:
# - a sanitizer's report in the first run (AddressSanitizer, UndefinedBehaviorSanitizer,
#   a leak) is a fault that passing once more does not undo: the test fails, not run again;
# - a timeout (the first run took the test's whole TIMEOUT: a slow run under load) or
#   LeakSanitizer's own crash at exit ("LeakSanitizer has encountered a fatal error", no
#   report made) passes when the test passes again, or when the rerun's only fault is that
#   crash and it then passes without the leak check;
# - any other failure is the test's own: it fails, not run again.
# A failed test whose first output is not in the log fails too. Prints the verdict of each.
set -uo pipefail
dir="$1"
temp="$dir/Testing/Temporary"
[ -f "$temp/LastTestsFailed.log" ] || { echo "rerun: no failed tests listed in $temp/LastTestsFailed.log"; exit 1; }
[ -f "$temp/LastTest.log" ] || { echo "rerun: no output of the first run in $temp/LastTest.log"; exit 1; }
# Every rerun rewrites both files: the first run's are kept aside.
first="$dir/rerun-first"
rm -rf "$first"
mkdir -p "$first"
cp "$temp/LastTestsFailed.log" "$temp/LastTest.log" "$first/"

# The lines a sanitizer's report begins with (UndefinedBehaviorSanitizer's is
# "file:line:col: runtime error: ..."). The tracer's crash is none of them.
report='ERROR: AddressSanitizer|ERROR: LeakSanitizer: detected memory leaks|: runtime error: |ERROR: UndefinedBehaviorSanitizer'

# The first run's output of the named test in LastTest.log (between its "Output:" line and
# "<end of output>"); fails when the test is not there.
first_output() {
  awk -v name="$1" '
    /^[0-9]+\/[0-9]+ Testing: / {
      if (inside) exit
      inside = substr($0, index($0, " Testing: ") + 10) == name
      found = found || inside
      output = 0
      next
    }
    !inside { next }
    !output { if ($0 == "Output:") { output = 1; getline } next }
    { end = index($0, "<end of output>"); if (end) { if (end > 1) print substr($0, 1, end - 1); exit } print }
    END { exit !found }
  ' "$first/LastTest.log"
}

# The seconds the named test's first run took ("Test time = 1.01 sec" in LastTest.log).
first_time() {
  awk -v name="$1" '
    /^[0-9]+\/[0-9]+ Testing: / { inside = substr($0, index($0, " Testing: ") + 10) == name; next }
    inside && /^Test time = / { print $4; exit }
  ' "$first/LastTest.log"
}

# The named test's TIMEOUT property in seconds, 0 when it has none.
timeout_of() {
  local value
  value=$(ctest --test-dir "$dir" -R "$1" --show-only=json-v1 2>/dev/null | tr -d ' \n\t' |
          grep -o '"name":"TIMEOUT","value":[0-9.]*' | head -n 1)
  echo "${value##*:}" | grep . || echo 0
}

# True when the first run took the test's whole time limit, within 1 %: CTest ends a test
# at the limit by its own clock, and on a busy eight-core run a hanging test ended at a
# limit of 1 s was not judged timed out (its logged time not taken as the limit reached).
timed_out() {
  local limit used
  limit=$(timeout_of "$2")
  used=$(first_time "$1")
  [ -n "$used" ] && awk -v used="$used" -v limit="$limit" 'BEGIN { exit !(limit > 0 && used >= 0.99 * limit) }'
}

status=0
while IFS=: read -r _ name; do
  [ -n "$name" ] || continue
  # Parameterised test names hold '/' (not a file name) and may hold regex characters.
  log="$dir/rerun-${name//\//_}.log"
  pattern="^$(printf '%s' "$name" | sed 's/[][\.*^$+?(){}|]/\\&/g')\$"
  if ! out=$(first_output "$name"); then
    echo "rerun: $name failed: its first run's output is not in $temp/LastTest.log"
    status=1
    continue
  fi
  if grep -qE "$report" <<< "$out"; then
    printf '%s\n' "$out"
    echo "rerun: $name failed: a sanitizer report in its first run: $(grep -m1 -E "$report" <<< "$out")"
    status=1
    continue
  fi
  if ! timed_out "$name" "$pattern" && ! grep -q "LeakSanitizer has encountered a fatal error" <<< "$out"; then
    printf '%s\n' "$out"
    echo "rerun: $name failed: its first run failed on its own, without a timeout or the leak tracer's crash"
    status=1
    continue
  fi
  if ctest --test-dir "$dir" -R "$pattern" --no-tests=error --output-on-failure > "$log" 2>&1; then
    echo "rerun: $name passed when run again (its first run timed out or the leak tracer crashed)"
    continue
  fi
  if grep -q "LeakSanitizer has encountered a fatal error" "$log" && ! grep -qE "$report" "$log" &&
     ASAN_OPTIONS=detect_leaks=0 ctest --test-dir "$dir" -R "$pattern" --no-tests=error --output-on-failure >> "$log" 2>&1; then
    echo "rerun: $name passed; LeakSanitizer's tracer crashed at its exit"
    continue
  fi
  cat "$log"
  echo "rerun: $name failed"
  status=1
done < "$first/LastTestsFailed.log"
exit $status
