# Sourced by the test command: every GoogleTest program it runs takes its cases in a
# shuffled order (GTEST_SHUFFLE), one seed for the whole run, said in its log, so that a
# case that leans on what another left behind (globals, files, the environment) fails, and
# its order can be had again: ORVEX_TEST_SEED=N gives the seed (GoogleTest's 1 to 99999;
# its 0 would draw a seed of its own, unsaid).
if [[ -n "${ORVEX_TEST_SEED:-}" ]]; then
  if ! [[ "$ORVEX_TEST_SEED" =~ ^0*[0-9]{1,5}$ ]] || ((10#$ORVEX_TEST_SEED < 1 || 10#$ORVEX_TEST_SEED > 99999)); then
    echo "test order: ORVEX_TEST_SEED=$ORVEX_TEST_SEED is no seed from 1 to 99999" >&2
    return 1
  fi
  GTEST_RANDOM_SEED=$((10#$ORVEX_TEST_SEED))
elif [[ "${CI:-}" == true ]] &&
     order_commit=$(git -C "$(dirname "${BASH_SOURCE[0]}")" log -1 --format=%H -- ':/' ':(top,exclude)*.md' 2>/dev/null) &&
     [[ "$order_commit" =~ ^[0-9a-f]{7} ]]; then
  # CI takes its order from the last commit that changed more than documents: a clean
  # clone's run of a commit gives CI's order for it again, and each new commit a new one.
  GTEST_RANDOM_SEED=$((16#${order_commit:0:7} % 99999 + 1))
  echo "test order: the seed comes from commit ${order_commit:0:12}"
else
  GTEST_RANDOM_SEED=$(((RANDOM * 32768 + RANDOM) % 99999 + 1))
fi
export GTEST_SHUFFLE=1 GTEST_RANDOM_SEED
echo "test order: the test programs' cases run shuffled, seed $GTEST_RANDOM_SEED (ORVEX_TEST_SEED=$GTEST_RANDOM_SEED gives this order again)"
