#!/usr/bin/env bash
# Prints the database inspector's figures in the real shell, signed in to the development backend:
# a 100,000-row table's first page, and a SELECT of all its rows shown a page at a time, beside the
# same statements run by the sqlite3 program on the same database file.
# Usage: bench/db_inspector_bench.sh [build dir]
set -euo pipefail
source "$(dirname "$0")/lib/shell_bench.sh"
dbus-run-session -- node "$here/bench/db_inspector_bench.mjs"
