#!/usr/bin/env bash
# The last line of scripts/test: whether everything passed, naming each suite that failed or did
# not run and each one that was skipped, with the reason the suite gave for the skip (which ctest
# shows only under -V). Reads what ctest left in each build tree: the console output that
# scripts/test keeps (Testing/Temporary/ctest-output.log), ctest's list of failed tests and its
# log of every test's output.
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
    if [ ! -f "$temporary/ctest-output.log" ] || [ ! -f "$temporary/LastTest.log" ]; then
        failures+=("$where: no test results")
        continue
    fi
    if [ -f "$temporary/LastTestsFailed.log" ]; then
        while IFS=: read -r _ name; do
            failures+=("$where: $name")
        done <"$temporary/LastTestsFailed.log"
    fi
    # ctest's closing list: "The following tests did not run:", then a line per test such as
    # "<tab>  76 - package_install_test (Skipped)".
    while read -r name; do
        skips+=("$name in $where ($(skip_reason "$temporary/LastTest.log" "$name"))")
    done < <(awk '/^The following tests did not run:/ { list = 1; next }
                  list && /^\t/ && $NF == "(Skipped)" { print $3; next }
                  list { list = 0 }' "$temporary/ctest-output.log")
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
