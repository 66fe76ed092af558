# Sourced by the shell tests that need a display. `start_xvfb WxH LOG` starts a virtual X server on
# a display number it picks itself (announced once it is ready), exports DISPLAY, and leaves its
# process id in $xvfb for the caller's clean-up; it exits the test when no server starts.
start_xvfb() {
  command -v Xvfb >/dev/null || { echo "Xvfb is not installed (scripts/setup.sh installs xvfb)"; exit 1; }
  exec 3<> <(:)
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp >"$2" 2>&1 &
  xvfb=$!
  local display="" _
  for _ in $(seq 100); do
    display=$(head -n1 <&3 2>/dev/null || true)
    [ -n "$display" ] && break
    sleep 0.1
  done
  [ -n "$display" ] || { cat "$2"; echo "Xvfb did not start"; exit 1; }
  export DISPLAY=":$display"
}
