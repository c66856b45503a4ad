# Sourced, not run: start_private_display [XVFB_OPTION...] starts an Xvfb of its own (1024 x 768,
# 24 bits, and the options given) on a display number that is free (Xvfb picks it and writes it
# to -displayfd), exports DISPLAY for it and sets private_display_pid, so that the caller can
# stop it (stop_private_display) when done. Fails, saying why, when Xvfb does not come up.

# Xvfb answers within a second; under a machine's full load it has been seen to take several.
private_display_wait_seconds=60

start_private_display() {
  local errors line number=
  private_display_pid=
  errors=$(mktemp "${TMPDIR:-/tmp}/xvfb-errors.XXXXXX") || return 2
  # The pipe stays open for the rest of the run: Xvfb's standard output is its write end.
  exec {private_display_fd}< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp "$@" 2>"$errors" &
                              echo "pid $!")
  while read -r -t "$private_display_wait_seconds" line <&"$private_display_fd"; do
    case "$line" in pid\ *) private_display_pid=${line#pid } ;; *) number=$line ;; esac
    [ -n "$private_display_pid" ] && [ -n "$number" ] && break
  done
  if [ -z "$number" ]; then
    echo "Xvfb did not start within $private_display_wait_seconds s: $(tr '\n' ' ' <"$errors")" >&2
    rm -f "$errors"
    stop_private_display
    return 2
  fi
  rm -f "$errors"
  export DISPLAY=:$number
}

stop_private_display() {
  [ -z "${private_display_pid:-}" ] || kill "$private_display_pid" 2>/dev/null || true
  private_display_pid=
}
