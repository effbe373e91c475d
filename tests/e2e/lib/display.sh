# Sourced by the end-to-end and benchmark runners: a private X display (Xvfb on a free display
# number), the openbox window manager and temporary HOME/XDG folders, removed on exit.
# Afterwards DISPLAY, HOME and XDG_* point at them and $kova_work is the temporary folder.
kova_work="$(mktemp -d)"
kova_display_cleanup() {
  [ -n "${kova_wm_pid:-}" ] && kill "$kova_wm_pid" 2>/dev/null || true
  [ -n "${kova_x_pid:-}" ] && kill "$kova_x_pid" 2>/dev/null || true
  rm -rf "$kova_work"
}
trap kova_display_cleanup EXIT

# Xvfb writes the display number it picked to the descriptor given with -displayfd.
mkfifo "$kova_work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$kova_work/display" >/dev/null 2>&1 &
kova_x_pid=$!
read -r kova_display_number <"$kova_work/display"
export DISPLAY=":$kova_display_number"
export HOME="$kova_work/home" XDG_CONFIG_HOME="$kova_work/config" XDG_DATA_HOME="$kova_work/data" \
  XDG_CACHE_HOME="$kova_work/cache"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
openbox >/dev/null 2>&1 &
kova_wm_pid=$!
