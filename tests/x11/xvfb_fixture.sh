#!/usr/bin/env bash
# Starts or stops the Xvfb of a ctest fixture.
#   xvfb_fixture.sh start STATEFILE [XVFB ARGS...]
#                                     -> STATEFILE holds ":N", or "none: reason"
#                                        when no server could start
#   xvfb_fixture.sh stop STATEFILE
# Starting does not fail the fixture on a developer's machine: the tests that
# need the display skip with the reason. Under CI=true a display that does not
# come up fails the fixture (and so every test that needs it) with the reason.
# The wait for the server is 20 s times TAVRIK_TEST_TIME_SCALE.
#
# The fixture ends only the server it started, found by its process (pid and
# start time), never by its display number: other programs and other test runs
# have servers of their own on this machine. The display number is claimed
# atomically through the X lock file /tmp/.X<N>-lock, which names the server's
# pid as every X server's does, so that programs which pick a display by the
# lock files pass this one by. A server ended while the tests use it (not by
# the fixture's stop) leaves STATEFILE.ended saying how, and who sent the
# signal when strace can see it: the tests that need the display then fail with
# that text instead of skipping, and so does the fixture's stop.
#
# Other files beside STATEFILE: .server (the server's pid and start time, the
# test run that owns it: the script's parent, ctest, and its start time; the
# keeper that waits for the server), .log (the server's output), .trace (the
# signals it got, with their senders), .keeper (the keeper's own output).
set -u
action=${1:?start, stop or serve}
state=${2:?state file}
shift 2
server_file="$state.server"
ended_file="$state.ended"
stopping_file="$state.stopping"
log="$state.log"
mkdir -p "$(dirname "$state")"
scale=${TAVRIK_TEST_TIME_SCALE:-1}
scale=${scale%.*}
[ "${scale:-0}" -ge 1 ] 2>/dev/null || scale=1
# The signals that end a server, which the trace reports with their sender.
ending_signals=SIGHUP,SIGINT,SIGQUIT,SIGILL,SIGABRT,SIGBUS,SIGFPE,SIGSEGV,SIGPIPE,SIGTERM,SIGUSR2

# The start time of a process (clock ticks since boot), "" when it is gone
# (or has ended and waits to be reaped by a parent that may never do it).
start_time() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  stat=${stat##*) }
  # shellcheck disable=SC2086
  set -- $stat
  [ "$1" = Z ] || echo "${20}"
}

alive() { [ -n "$(start_time "$1")" ]; }

# Whether process $1 is still the one that started at $2 (a pid can be reused).
same_process() { [ -n "${1:-}" ] && [ -n "${2:-}" ] && [ "$(start_time "$1")" = "$2" ]; }

# "pid 123: its command line", then its parents up to the third (read from
# /proc at once: the sender of a signal may end soon after).
describe_process() {
  local pid=$1 depth args stat
  for depth in 1 2 3; do
    args=""
    [ -r "/proc/$pid/cmdline" ] && IFS= read -r -d '' args < <(tr '\0' ' ' <"/proc/$pid/cmdline"; printf '\0')
    stat=$(cat "/proc/$pid/stat" 2>/dev/null)
    if [ -z "$stat" ]; then
      [ "$depth" = 1 ] && echo "pid $pid (gone before it could be named)"
      return 0
    fi
    if [ -z "$args" ]; then
      args=${stat#*(}
      args="[${args%%) *}]"
    fi
    args=${args% }
    [ "$depth" = 1 ] && echo "pid $pid: $args" || echo "  started by pid $pid: $args"
    stat=${stat##*) }
    # shellcheck disable=SC2086
    set -- $stat
    pid=$2
    [ "$pid" -gt 1 ] 2>/dev/null || return 0
  done
}

# Reports the reason written to the state file; fails under CI=true.
no_display() {
  cat "$state"
  if [ "${CI:-}" = true ]; then
    echo "CI=true: the tests that need this X display fail" >&2
    exit 1
  fi
  exit 0
}

# Claims a display number no server holds: creates its lock file atomically
# (link, as X servers do) naming pid $1. Prints the number.
claim_display() {
  local n tmp listening
  # Servers that keep no lock file (Xvfb -displayfd) still listen.
  listening=$(grep -o '@/tmp/.X11-unix/X[0-9]*' /proc/net/unix 2>/dev/null | sort -u)
  for ((n = 20; n < 300; n++)); do
    [ -e "/tmp/.X$n-lock" ] && continue
    grep -qx "@/tmp/.X11-unix/X$n" <<<"$listening" && continue
    tmp=$(mktemp "/tmp/.tX$n-lock.XXXXXX") || return 1
    printf '%10d\n' "$1" >"$tmp"
    chmod 444 "$tmp"
    if ln "$tmp" "/tmp/.X$n-lock" 2>/dev/null; then
      rm -f "$tmp"
      echo "$n"
      return 0
    fi
    rm -f "$tmp"
  done
  return 1
}

# Removes the lock of display $1 when it names pid $2.
release_display() {
  local holder
  holder=$(tr -d ' \n' <"/tmp/.X$1-lock" 2>/dev/null) || return 0
  [ "$holder" = "$2" ] && rm -f "/tmp/.X$1-lock"
  return 0
}

# Whether strace can watch the server: who sends it a signal is seen only so.
# With seccomp-bpf and no system call traced, the server runs at full speed.
strace_works() {
  command -v strace >/dev/null 2>&1 &&
    strace -f --seccomp-bpf -qq -e trace=none -o /dev/null true >/dev/null 2>&1
}

# Ends the server of the .server file (only that process) and waits for its
# keeper to finish.
end_server() {
  local xpid xstart owner ownerstart keeper
  read -r xpid xstart owner ownerstart keeper <"$server_file" 2>/dev/null || return 0
  if same_process "$xpid" "$xstart"; then
    : >"$stopping_file"
    kill "$xpid" 2>/dev/null
    for _ in $(seq $((50 * scale))); do same_process "$xpid" "$xstart" || break; sleep 0.1; done
    same_process "$xpid" "$xstart" && kill -9 "$xpid" 2>/dev/null
  fi
  # The keeper writes what it saw and releases the lock once the server
  # has ended.
  for _ in $(seq $((50 * scale))); do alive "$keeper" || break; sleep 0.1; done
  return 0
}

# The owner of the running server when it is another test run that still
# runs ("" otherwise: this run, or a run that ended without its stop).
other_owner() {
  local xpid xstart owner ownerstart keeper
  read -r xpid xstart owner ownerstart keeper <"$server_file" 2>/dev/null || return 0
  same_process "$xpid" "$xstart" || return 0
  [ "$owner" != "$PPID" ] && same_process "$owner" "$ownerstart" && echo "$owner"
  return 0
}

remove_files() {
  rm -f "$state" "$server_file" "$ended_file" "$stopping_file" "$state.xpid" "$state.trace" "$state.keeper"
}

case "$action" in
start)
  if [ -f "$server_file" ]; then
    owner=$(other_owner)
    if [ -n "$owner" ]; then
      # Another test run of this build uses the fixture: its server and its
      # files stay as they are.
      read -r xpid _ <"$server_file"
      echo "the fixture's X server (pid $xpid on $(head -n 1 "$state" 2>/dev/null)) belongs to another" \
        "test run that still runs, $(describe_process "$owner" | head -n 1); it is left alone" >&2
      exit 1
    fi
    # Left by this run or by one that ended without its stop.
    end_server
  fi
  remove_files
  if ! command -v Xvfb >/dev/null 2>&1; then
    echo "none: Xvfb is not installed (tools/setup installs it)" >"$state"
    no_display
  fi
  use_strace=0
  strace_works && use_strace=1
  attempts=0
  while :; do
    attempts=$((attempts + 1))
    if ! number=$(claim_display $$); then
      echo "none: no free X display number in :20-:299" >"$state"
      no_display
    fi
    fifo=$(mktemp -u "${TMPDIR:-/tmp}/tavrik-xvfb.XXXXXX")
    mkfifo "$fifo"
    rm -f "$state.xpid"
    bash "$0" serve "$state" "$number" "$fifo" "$use_strace" "$@" </dev/null >"$state.keeper" 2>&1 &
    keeper=$!
    ready=""
    # The server writes its display number once it takes connections; the
    # pipe ends empty when it ended before.
    if read -r -t $((20 * scale)) ready <"$fifo"; then :; fi
    rm -f "$fifo"
    xpid=$(cat "$state.xpid" 2>/dev/null)
    if [ -n "$ready" ] && [ -n "$xpid" ] && alive "$xpid"; then
      break
    fi
    : >"$stopping_file"
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
    wait "$keeper" 2>/dev/null
    release_display "$number" $$
    release_display "$number" "$xpid"
    rm -f "$stopping_file" "$ended_file" "$state.xpid"
    # A server that keeps no lock file took the number meanwhile: the next one.
    if [ $attempts -lt 20 ] && grep -qE 'already running|already active|Cannot establish any listening' "$log"; then
      continue
    fi
    echo "none: Xvfb did not start ($(tail -n 3 "$log" 2>/dev/null | tr '\n' ' '))" >"$state"
    no_display
  done
  echo "$xpid $(start_time "$xpid") $PPID $(start_time "$PPID") $keeper" >"$server_file"
  echo ":$number" >"$state"
  echo "Xvfb pid $xpid on :$number$([ $use_strace = 1 ] && echo ", its signals traced")"
  ;;
serve)
  # The keeper: runs the server, waits for its end and tells how it ended
  # when the fixture's stop did not end it.
  number=$1 fifo=$2 use_strace=$3
  shift 3
  lock="/tmp/.X$number-lock"
  senders="$state.trace"
  : >"$senders"
  # The launcher names its own pid in the lock file and becomes the server.
  launcher='printf "%10d\n" $$ >"$1.$$" && chmod 444 "$1.$$" && mv -f "$1.$$" "$1"; echo $$ >"$2"; shift 2; exec Xvfb "$@"'
  server_args=(":$number" -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset
    +extension MIT-SHM +extension RANDR +extension XTEST "$@")
  if [ "$use_strace" = 1 ]; then
    trace_fifo="$state.tracefifo"
    rm -f "$trace_fifo"
    mkfifo "$trace_fifo"
    strace -f --seccomp-bpf -qq -e trace=none -e signal="$ending_signals" -o "$trace_fifo" \
      bash -c "$launcher" launcher "$lock" "$state.xpid" "${server_args[@]}" 3>"$fifo" >"$log" 2>&1 &
    tracer=$!
    # Names each sender at once, while it most likely still runs.
    while IFS= read -r line; do
      case "$line" in
        *si_pid=*)
          sender=${line##*si_pid=}
          sender=${sender%%[!0-9]*}
          { echo "$line"; describe_process "$sender"; } >>"$senders"
          ;;
        *) echo "$line" >>"$senders" ;;
      esac
    done <"$trace_fifo"
    wait "$tracer"
    status=$?
    rm -f "$trace_fifo"
  else
    bash -c "$launcher" launcher "$lock" "$state.xpid" "${server_args[@]}" 3>"$fifo" >"$log" 2>&1 &
    wait $!
    status=$?
  fi
  xpid=$(cat "$state.xpid" 2>/dev/null)
  release_display "$number" "$xpid"
  [ -f "$stopping_file" ] && exit 0
  # Not the stop: the tests lose their display.
  how=""
  if [ $status -gt 128 ]; then
    how="it was killed by signal $((status - 128)) ($(kill -l $((status - 128)) 2>/dev/null || echo unknown))"
    [ $((status - 128)) = 9 ] && how="$how, whose sender cannot be traced"
  else
    how="it exited with status $status"
  fi
  if [ "$use_strace" = 1 ]; then
    # The signals the server itself got (not those of its helpers), with
    # their senders.
    got=$(awk -v p="$xpid" '/^[0-9]+ +(---|\+\+\+)/ { keep = $1 == p && /si_pid=/; if (keep) print; next } keep' \
      "$senders")
    [ -n "$got" ] && how="$how; the signals it got, with their senders:
$got"
  else
    how="$how (strace, not installed or not allowed here, would tell who sent a signal)"
  fi
  {
    echo "the fixture's X server (Xvfb pid $xpid on :$number) ended at $(date +%H:%M:%S) while tests used it," \
      "not by the fixture's stop: $how"
    output=$(grep -v '^$' "$log" 2>/dev/null | tail -n 3 | tr '\n' ' ')
    [ -z "$output" ] || echo "its last output: $output"
  } >"$ended_file.new"
  mv -f "$ended_file.new" "$ended_file"
  echo "$(cat "$ended_file")" >&2
  ;;
stop)
  [ -f "$server_file" ] || {
    rm -f "$state"
    exit 0
  }
  owner=$(other_owner)
  if [ -n "$owner" ]; then
    echo "the fixture's X server belongs to another test run that still runs," \
      "$(describe_process "$owner" | head -n 1); it is left alone"
    exit 0
  fi
  end_server
  code=0
  if [ -f "$ended_file" ]; then
    cat "$ended_file"
    code=1
  fi
  remove_files
  exit $code
  ;;
*)
  echo "usage: $0 start|stop STATEFILE" >&2
  exit 2
  ;;
esac
