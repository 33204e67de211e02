#!/usr/bin/env bash
# The Xvfb fixture (xvfb_fixture.sh) ends only the server it started and
# tells when its server was ended from outside:
# - two fixtures get two displays, and one's stop leaves the other's server;
# - a second test run of the same fixture (the same build folder) neither
#   ends the first run's server nor takes its files; a server left by a run
#   that ended without its stop is ended by the next start;
# - the display is claimed in its X lock file, naming the server: a server
#   asked for that display number does not start, the fixture's lives on;
# - a server ended from outside (a signal from another program) fails the
#   commands run on the display and the fixture's stop, saying how it ended
#   and, when strace can see it, who sent the signal.
#
#   xvfb_fixture_test.sh <xvfb_fixture.sh> <run_on_display.sh> [time factor]
set -uo pipefail
fixture=$1
run_on=$2
scale=${TAVRIK_TEST_TIME_SCALE:-${3:-1}}
if ! command -v Xvfb >/dev/null 2>&1; then
  [ "${CI:-}" = true ] && { echo "FAIL (CI=true): Xvfb is not installed"; exit 1; }
  echo "skipped: Xvfb is not installed"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrik-xvfb-fixture-test-XXXXXX")
holders=()
finish() {
  local s
  for s in "$work"/*.display; do [ -e "$s.server" ] && bash "$fixture" stop "$s" >/dev/null 2>&1; done
  for s in "${holders[@]}"; do kill "$s" 2>/dev/null; done
  for s in "$work"/*.display; do [ -e "$s.server" ] && bash "$fixture" stop "$s" >/dev/null 2>&1; done
  rm -rf "$work"
}
trap finish EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# Polls `condition` every 0.1 s until it holds; the bound (seconds, scaled)
# only ends a hung run.
await() {
  local seconds end
  seconds=$(awk -v s="$1" -v f="$scale" 'BEGIN { printf "%d", s * f + 0.999 }')
  shift
  end=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.1
  done
}
display_of() { head -n 1 "$1"; }
server_of() { cut -d' ' -f1 "$1.server"; }
answers() { xdpyinfo -display "$1" >/dev/null 2>&1; }
# Ended: no such process, or one that waits to be reaped.
gone() { ! grep -q '^[0-9]* (.*) [^Z]' "/proc/$1/stat" 2>/dev/null; }
start() {
  bash "$fixture" start "$1" >"$work/out" 2>&1 || { fail "the fixture did not start: $(cat "$work/out")"; return 1; }
  case "$(display_of "$1")" in
    :*) ;;
    *) fail "no display: $(cat "$1")"; return 1 ;;
  esac
}

echo "== two fixtures, one stopped"
a=$work/a.display b=$work/b.display
start "$a" && start "$b" || exit 1
[ "$(display_of "$a")" != "$(display_of "$b")" ] || fail "both fixtures took $(display_of "$a")"
for s in "$a" "$b"; do
  n=$(display_of "$s")
  lock="/tmp/.X${n#:}-lock"
  [ "$(tr -d ' \n' <"$lock" 2>/dev/null)" = "$(server_of "$s")" ] ||
    fail "the lock file of $n does not name its server $(server_of "$s"): '$(cat "$lock" 2>/dev/null)'"
done
pid_b=$(server_of "$b")
bash "$fixture" stop "$b" || fail "the stop of b failed"
await 10 gone "$pid_b" || fail "b's server runs on after its stop"
answers "$(display_of "$a")" || fail "a's server went with b's stop"

echo "== a server asked for the fixture's display"
n=$(display_of "$a")
Xvfb "$n" -nolisten tcp >"$work/intruder.log" 2>&1 &
intruder=$!
await 20 gone "$intruder" || { kill "$intruder"; fail "a second server started on $n"; }
answers "$n" || fail "a's server went when a second server asked for $n"

echo "== a second test run of the same fixture"
bash "$fixture" stop "$a" >/dev/null
# The first run: its ctest is the holder, which runs on.
bash -c 'bash "$0" start "$1" >/dev/null 2>&1; exec sleep 600' "$fixture" "$a" &
holders+=($!)
first=$!
await 30 test -s "$a.server" || fail "the first run's fixture did not start"
await 30 answers "$(display_of "$a")" || fail "the first run's server does not answer"
n=$(display_of "$a")
pid_first=$(server_of "$a")
if bash "$fixture" start "$a" >"$work/second" 2>&1; then
  fail "the second run's start took the fixture of the first"
fi
grep -q "belongs to another test run" "$work/second" || fail "the second start did not say why: $(cat "$work/second")"
bash "$fixture" stop "$a" >/dev/null || fail "the second run's stop failed"
[ "$(display_of "$a")" = "$n" ] || fail "the first run's display file changed to '$(display_of "$a")'"
answers "$n" || fail "the first run's server went with the second run's start or stop"
[ -f "$a.ended" ] && fail "a server left alone reads as ended: $(cat "$a.ended")"
# The first run ends without its stop: its server is a leftover, which the
# next start ends.
kill "$first"
await 10 gone "$first"
start "$a" || exit 1
await 10 gone "$pid_first" || fail "the leftover server $pid_first runs on"
answers "$(display_of "$a")" || fail "the new server does not answer"
[ -f "$a.ended" ] && fail "a leftover ended by the next start reads as ended from outside: $(cat "$a.ended")"

echo "== servers ended from outside"
cat >"$work/stray_killer.sh" <<'EOF'
#!/usr/bin/env bash
# Ends the X server that holds a display, by its lock file.
kill -"$1" "$(tr -d ' ' <"/tmp/.X$2-lock")"
sleep 1
EOF
traced=0
strace -f --seccomp-bpf -qq -e trace=none -o /dev/null true >/dev/null 2>&1 && traced=1
for signal in TERM KILL; do
  n=$(display_of "$a")
  pid=$(server_of "$a")
  bash "$work/stray_killer.sh" "$signal" "${n#:}"
  await 10 gone "$pid" || fail "SIG$signal did not end the server"
  await 10 test -s "$a.ended" || fail "no account of the server's end after SIG$signal"
  account=$(cat "$a.ended" 2>/dev/null)
  echo "$account"
  grep -q "not by the fixture's stop" <<<"$account" || fail "the account does not say the fixture did not end it"
  if [ "$signal" = KILL ]; then
    grep -q "killed by signal 9 (KILL)" <<<"$account" || fail "the account does not name SIGKILL"
  elif [ $traced = 1 ]; then
    grep -q "SIGTERM" <<<"$account" || fail "the account does not name SIGTERM"
    grep -q "stray_killer.sh" <<<"$account" || fail "the account does not name the sender"
  fi
  out=$(TAVRIK_X_DISPLAY_FILE=$a CI= bash "$run_on" true 2>&1)
  code=$?
  [ $code -eq 1 ] || fail "a command on the lost display ended with $code, not 1 (failed): $out"
  grep -q "is gone: the fixture's X server" <<<"$out" || fail "the command does not say why: $out"
  stop_out=$(bash "$fixture" stop "$a" 2>&1)
  code=$?
  [ $code -eq 1 ] || fail "the stop of a server ended from outside ended with $code, not 1"
  grep -q "not by the fixture's stop" <<<"$stop_out" || fail "the stop does not say why: $stop_out"
  [ "$signal" = TERM ] && { start "$a" || exit 1; }
done

[ $failures -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "the fixture ended only its own servers and told of the ones ended from outside"
