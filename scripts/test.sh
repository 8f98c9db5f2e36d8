#!/usr/bin/env bash
# Builds and runs every test headless. The suites that work on a store run a second time on
# PostgreSQL, in a throw-away server started for the run (pg_virtualenv, from postgresql-common);
# without one those runs show as skipped. MULAN_TEST_PGSQL="host=... port=... dbname=... user=...
# password=..." names a server of your own instead (and MULAN_TEST_PG_RESTART the command that
# restarts it, for the test of a counter living through a server restart).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
export QT_QPA_PLATFORM=offscreen
run_tests() {
  ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "${JOBS:-2}"
}
pg_probe=""
if [ -z "${MULAN_TEST_PGSQL:-}" ] && command -v pg_virtualenv >/dev/null; then
  pg_probe="$(pg_virtualenv true 2>&1)" && pg_probe=ok
fi
if [ "$pg_probe" = ok ]; then
  export -f run_tests
  # fsync off: the server is thrown away after the run.
  pg_virtualenv -o fsync=off -o max_connections=200 bash -c \
    'export MULAN_TEST_PGSQL="host=$PGHOST port=$PGPORT dbname=$PGDATABASE user=$PGUSER password=$PGPASSWORD"
     export MULAN_TEST_PG_RESTART="pg_ctlcluster $PGVERSION regress restart -m fast"
     run_tests'
else
  [ -n "${MULAN_TEST_PGSQL:-}" ] ||
    echo "test: no PostgreSQL server could start here (${pg_probe:-pg_virtualenv is not installed}); the PostgreSQL runs will show as skipped"
  run_tests
fi
