# SPDX-License-Identifier: MIT
# What the measuring scripts in tests/bench share; sourced, not run.

# need TOOL...: stops with the package to install for the first one missing.
need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null && continue
    case $tool in
      Xvfb) echo "$(basename "$0"): needs Xvfb (tools/install-deps.sh test)" >&2 ;;
      heaptrack) echo "$(basename "$0"): needs heaptrack (apt-get install heaptrack)" >&2 ;;
      *) echo "$(basename "$0"): needs $tool (tools/install-deps.sh test, or the package that has it)" >&2 ;;
    esac
    exit 1
  done
}

# bench_build BUILD_DIR TARGET...: a Release build with the tests (and so
# the floor programs) when the folder is new, configured with the arguments
# in bench_configure when a script sets them; says so when it is not Release.
bench_build() {
  local build=$1
  shift
  if [ ! -f "$build/CMakeCache.txt" ]; then
    if [ -z "${bench_configure+set}" ]; then bench_configure=(-DCMAKE_BUILD_TYPE=Release -DTOLVENAR_TESTS=ON); fi
    cmake -S "$root" -B "$build" "${bench_configure[@]}" >/dev/null
  fi
  local type
  type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")
  [ "$type" = Release ] || echo "$(basename "$0"): note: $build is a $type build, not Release" >&2
  # The floor programs are built with the tests; ./run.sh's build leaves them out.
  if [[ " $* " == *" bench_"* ]] && grep -q '^TOLVENAR_TESTS:BOOL=OFF' "$build/CMakeCache.txt"; then
    echo "$(basename "$0"): $build has the tests turned off, and with them the floor programs:" \
      "cmake -S $root -B $build -DTOLVENAR_TESTS=ON" >&2
    exit 1
  fi
  cmake --build "$build" -j2 --target "$@" >"$build/bench-build.log" 2>&1 ||
    { tail -n 20 "$build/bench-build.log" >&2; exit 1; }
}

# bench_work NAME: the scratch folder $work, removed when the script ends,
# after bench_on_exit (when the script defines one) has run, the processes
# in $pids have been killed and the servers in $servers told to stop.
pids=()
servers=()
bench_work() {
  work=$(mktemp -d "/tmp/tolvenar-$1.XXXXXX")
  trap bench_cleanup EXIT
}
bench_cleanup() {
  if declare -F bench_on_exit >/dev/null; then bench_on_exit; fi
  local p
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  for p in "${servers[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}

load_average() { cut -d' ' -f1-3 /proc/loadavg; }

# CPU nanoseconds of every thread of a process so far (0 once it is gone),
# from the first field of each thread's schedstat. Not printf %d: mawk caps
# it at 2^31 - 1, a little over two seconds.
cpu_ns() { sum_first /proc/"$1"/task/*/schedstat; }
sum_first() { cat "$@" 2>/dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' /proc/"$1"/status 2>/dev/null || echo 0; }
rss_mb() { awk -v k="$(rss_kb "$1")" 'BEGIN { printf "%.1f\n", k / 1024 }'; }
# cpu_percent NS_NOW NS_BEFORE SECONDS: % of one core between two cpu_ns.
cpu_percent() { awk -v a="$1" -v b="$2" -v s="$3" 'BEGIN { printf "%.3f\n", (a - b) / s / 1e7 }'; }

# Instructions, counted by callgrind (stable on a shared machine where times
# are not). glibc's memcpy uses `rep movsb` for large copies, which callgrind
# counts as one instruction per byte; this tunable makes it take its vector
# loop, as it does for smaller copies, so that copies count like the work
# they are.
callgrind_tunables=glibc.cpu.x86_rep_movsb_threshold=0x1000000000
# callgrind_total OUT [--VALGRIND-OPTION...] PROGRAM ARGS...: what callgrind counts of the run (its
# profile in OUT, the program's output in OUT.log); stops with the output
# when the run fails.
callgrind_total() {
  local out=$1
  shift
  GLIBC_TUNABLES=$callgrind_tunables valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >"$out.log" 2>&1 ||
    { cat "$out.log" >&2; exit 1; }
  sed -n 's/^summary: *//p' "$out"
}
# mi N: N in millions, "12.3 M", with $mi_decimals decimals (1 unless set).
mi() { awk -v n="$1" -v d="${mi_decimals:-1}" 'BEGIN { printf "%." d "f M", n / 1e6 }'; }

# stats FILE: "median min max" of the numbers in FILE, one a line; "- - -"
# when there are none.
stats() {
  [ -s "$1" ] || { echo "- - -"; return; }
  sort -g "$1" | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m, v[1], v[NR] }'
}

# ratio A B: A / B as "1.23×", or "–" when either is missing or B is 0.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b + 0 == 0) print "–"; else printf "%.2f×\n", a / b }'; }

# player_music OURS OUT: a player's own BGM.mid, ours with one note's
# velocity changed, so that it is not ours byte for byte and goes through
# the synthesiser.
player_music() {
  python3 - "$1" "$2" <<'EOF'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
for i in range(14, len(data) - 2):
    if data[i] & 0xF0 == 0x90 and data[i + 1] < 0x80 and 0 < data[i + 2] < 0x7F:
        data[i + 2] += 1
        break
open(sys.argv[2], 'wb').write(data)
EOF
}

# bench_xvfb NAME SIZE...: one X server with a black root and a screen of
# each SIZE (WIDTHxHEIGHT), screen 0 first; sets xvfb_display (":N") and
# xvfb_pid, stopped at the end. Needs $work.
bench_xvfb() {
  local name=$1 n=0 size
  shift
  local args=()
  for size in "$@"; do
    args+=(-screen "$n" "${size}x24")
    n=$((n + 1))
  done
  Xvfb -displayfd 3 -noreset -br -nolisten tcp "${args[@]}" 3>"$work/$name.display" 2>"$work/$name.err" &
  xvfb_pid=$!
  servers+=("$xvfb_pid")
  for _ in $(seq 100); do
    [ -s "$work/$name.display" ] && break
    sleep 0.1
  done
  [ -s "$work/$name.display" ] || { echo "$(basename "$0"): Xvfb did not start:" >&2; cat "$work/$name.err" >&2; exit 1; }
  xvfb_display=":$(head -n1 "$work/$name.display")"
}
