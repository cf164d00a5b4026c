#!/usr/bin/env bash
# The last line of scripts/test: whether everything passed, naming each suite that failed or did
# not run and each one that was skipped, with the reason the suite gave for the skip (which ctest
# shows only under -V). Reads what ctest left in each build tree: the console output that
# scripts/test keeps (Testing/Temporary/ctest-output.log), whose closing lists name the tests
# that failed or did not run, and ctest's log of every test's output (LastTest.log).
#
#   test-summary.sh [--failed STEP]... TREE...   STEP: a step besides ctest that failed
#
# Exit status 0 when everything passed (skips included), 1 otherwise.
set -euo pipefail

failures=()
skips=()
steps=()
while [ "${1:-}" = --failed ]; do
    steps+=("$2")
    shift 2
done

# What a test printed before it ended: the text after "SKIPPED:" when it says so, else its last
# line that is not empty.
skip_reason() {
    awk -v name="$2" '
        $2 == "Testing:" && $3 == name { mine = 1; next }
        mine && /^Output:$/ { getline; output = 1; next }
        mine && output && /^<end of output>$/ { exit }
        mine && output && /^SKIPPED: / { reason = substr($0, 10) }
        mine && output && NF { last = $0 }
        END { print (reason != "" ? reason : last != "" ? last : "no reason given") }' "$1"
}

for tree in "$@"; do
    where=$(basename "$tree")
    temporary=$tree/Testing/Temporary
    console=$temporary/ctest-output.log
    # A run that got as far as its tests ends with "N% tests passed, …".
    if [ ! -f "$console" ] || [ ! -f "$temporary/LastTest.log" ] || ! grep -q '% tests passed' "$console"; then
        failures+=("$where: no test results")
        continue
    fi
    # ctest's closing lists: "The following tests FAILED:" and "The following tests did not run:",
    # each followed by a line per test such as "<tab>  76 - package_install_test (Skipped)".
    while read -r list name state; do
        if [ "$list" = failed ]; then
            failures+=("$where: $name${state:+ $state}")
        else
            skips+=("$name in $where ($(skip_reason "$temporary/LastTest.log" "$name"))")
        fi
    done < <(awk '/^The following tests FAILED:/ { list = "failed"; next }
                  /^The following tests did not run:/ { list = "skipped"; next }
                  list && /^\t/ {
                      state = $0; sub(/^[^(]*/, "", state)
                      print list, $3, (list == "failed" && state != "(Failed)" ? state : ""); next }
                  { list = "" }' "$console")
done

joined() {
    local IFS=';'
    local text="$*"
    echo "${text//;/; }"
}

skipped=""
[ ${#skips[@]} -eq 0 ] || skipped="; skipped: $(joined "${skips[@]}")"
if [ ${#failures[@]} -eq 0 ] && [ ${#steps[@]} -eq 0 ]; then
    echo "scripts/test: everything passed${skipped}."
    exit 0
fi
echo "scripts/test: FAILED: $(joined "${failures[@]}" "${steps[@]}")${skipped}."
exit 1
