# Sourced by the benchmarks that drive the real shell: builds the program in the build folder ($1,
# default build), refuses a build without automation, and starts a private X display.
# Afterwards KOVA_SHELL names the program; run the benchmark inside `dbus-run-session`.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$here/build}"
cmake --build "$build" --target kova-desktop >/dev/null
export KOVA_SHELL="$build/kova-desktop"
if ! grep -q '^KOVA_TEST_BUILD:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "bench: $KOVA_SHELL must be a test build (-DKOVA_TEST_BUILD=ON)" >&2
  exit 1
fi
source "$here/tests/e2e/lib/display.sh"
