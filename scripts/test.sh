#!/usr/bin/env bash
# Builds everything and runs every test: native (CTest), web units (Vitest), pages in
# headless Chromium, and the real shell under Xvfb + openbox + a private D-Bus session.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
bash scripts/setup.sh || exit 1
bash scripts/build.sh "$here/build" -DKOVA_TEST_BUILD=ON || exit 1

failed=0
declare -a summary
run_suite() {
  local name="$1"; shift
  echo "=== $name"
  if "$@"; then summary+=("$name: ok"); else summary+=("$name: FAILED"); failed=1; fi
}

run_suite native bash -c "cd '$here/build' && ctest --output-on-failure -j $(nproc)"
for s in scripts/test.d/*.sh; do
  [ -e "$s" ] || continue
  run_suite "$(basename "$s" .sh)" bash "$s"
done

echo "=== summary"
printf '%s\n' "${summary[@]}"
ok_count=$(printf '%s\n' "${summary[@]}" | grep -c ': ok$' || true)
echo "suites: $ok_count passed, $(( ${#summary[@]} - ok_count )) failed"
exit $failed
