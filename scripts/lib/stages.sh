# Sourced by the test command. stage NAME: ends the stage running (if any) and starts the
# next; each stage's wall time is printed when it ends, and the table of every stage when
# the script exits, whether it passed or failed (the stage running then is marked failed).
stage_names=()
stage_secs=()
stage_current=""
stage_began=0
stage_run_began=$SECONDS

stage_end() {
  [ -n "$stage_current" ] || return 0
  local took=$((SECONDS - stage_began))
  stage_names+=("$stage_current${1:-}")
  stage_secs+=("$took")
  echo "== stage '$stage_current' took $((took / 60)) min $((took % 60)) s${1:-}"
  stage_current=""
}

stage() {
  stage_end
  stage_current=$1
  stage_began=$SECONDS
  echo "== stage '$1' ($(date +%H:%M:%S))"
}

stage_table() {
  local status=$?
  if [ "$status" -ne 0 ]; then stage_end " (failed, exit $status)"; else stage_end; fi
  echo "== stage times (cores: $(nproc))"
  local i
  for i in "${!stage_names[@]}"; do
    printf '   %5d s  %s\n' "${stage_secs[$i]}" "${stage_names[$i]}"
  done
  local whole=$((SECONDS - stage_run_began))
  printf '   %5d s  whole (%d min %d s)\n' "$whole" $((whole / 60)) $((whole % 60))
  # What is left of the disk: a stage that failed on a full one says so here too.
  echo "== disk left where the builds are: $(df -Ph . 2>/dev/null | awk 'NR == 2 { print $4 }')"
  return "$status"
}
trap stage_table EXIT
