#!/usr/bin/env bash
# First-run set-up: an empty SQLite inventory in the user's data folder and the user data source
# "pk" that the program opens, pointing at it, made by `orvella-setup init` (orvella-setup(1)).
#
# Does nothing when a data source "pk" already exists (user's or system's, as ODBC finds them,
# ODBCINI and ODBCSYSINI included): the program then uses that one. Never overwrites a data source
# or a database file; running it again changes nothing.
#
#   first-run.sh [BUILD_DIR]   the build folder whose bin/orvella-setup to run (build/ by default);
#                              an installed orvella-setup when that one is not built
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
built="${1:-$root/build}/bin/orvella-setup"
if [ -x "$built" ]; then
    exec "$built" init
fi
if command -v orvella-setup >/dev/null; then
    exec orvella-setup init
fi
echo "first-run: orvella-setup is neither built ($built) nor installed." >&2
exit 1
