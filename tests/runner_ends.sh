# How the online tests wait for a runner or a game they started in the background,
# whose pid is in NAME_pid; sourced by them, which define `fail`.
#
#   finish NAME STATUS SECONDS   fails unless NAME ends with STATUS within SECONDS
finish() {
  local name=$1 status=$2 seconds=$3 pid_var="${1}_pid" deadline=$((SECONDS + $3)) actual=0
  while kill -0 "${!pid_var}" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$name did not end within $seconds s"
    sleep 0.1
  done
  wait "${!pid_var}" || actual=$?
  [ "$actual" -eq "$status" ] || fail "$name ended with status $actual, not $status"
}
