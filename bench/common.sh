# shellcheck shell=bash disable=SC2034,SC2154
# Helpers for bench/run and bench/version_rate: packages, processes owned by pid, vlet and the
# nginx anchor started side by side, signed URLs, wrk and curl timing, resident memory and the
# result table. Sourced by those scripts, whose globals work, vlet_bin, vlet_key, vlet_port,
# bench_seconds, pair_rounds and conn_counts they read.

# Installs the Debian packages that are missing (as root or through sudo).
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "installing: ${missing[*]}" >&2
  local sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq -o DPkg::Lock::Timeout=600
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq -o DPkg::Lock::Timeout=600 "${missing[@]}" >/dev/null
}

# Every background process we start is recorded here and ended by its pid on exit.
owned_pids=()

stop_owned() {
  local p
  for p in "${owned_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${owned_pids[@]}"; do
    # A bounded wait: a process that ignores TERM gets KILL after two seconds.
    local i
    for ((i = 0; i < 40; i++)); do kill -0 "$p" 2>/dev/null || break; sleep 0.05; done
    kill -KILL "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  owned_pids=()
}

die() {
  echo "bench: $*" >&2
  exit 1
}

# Prints a TCP port of 127.0.0.1 that no socket uses, below the kernel's range of ephemeral
# ports, so no client connection (there are thousands here) can take it before nginx binds.
free_port() {
  local low i p
  low=$(cut -f1 /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || echo 32768)
  ((low > 12000)) || die "no port range below the ephemeral ports ($low)"
  for ((i = 0; i < 100; i++)); do
    p=$((10000 + RANDOM % (low - 11000)))
    [ -z "$(ss -Htan "( sport = :$p or dport = :$p )")" ] && { echo "$p"; return 0; }
  done
  die "no free port found"
}

# Prints the loopback port that process $1 listens on, waiting up to five seconds.
listen_port_of() {
  local pid=$1 i line
  for ((i = 0; i < 100; i++)); do
    kill -0 "$pid" 2>/dev/null || die "process $pid ended before listening"
    line=$(ss -Hltnp | grep "pid=$pid," | head -n 1 || true)
    [ -n "$line" ] && { awk '{print $4}' <<<"$line" | sed 's/.*://'; return 0; }
    sleep 0.05
  done
  die "process $pid does not listen after 5 s"
}

# Waits up to five seconds until somebody listens on port $1 of 127.0.0.1.
wait_port() {
  local i
  for ((i = 0; i < 100; i++)); do
    [ -n "$(ss -Hltn "sport = :$1")" ] && return 0
    sleep 0.05
  done
  die "nothing listens on port $1 after 5 s"
}

# start_vlet NAME CORPUS: starts vlet in $work/NAME over CORPUS/system and CORPUS/user and sets
# vlet_pid and vlet_port. Each instance takes the next free one of the five ports.
start_vlet() {
  mkdir "$work/$1"
  (cd "$work/$1" && exec env VLET_SIGN_KEY="$vlet_key" windir="$2/system" \
    localappdata="$2/user" "$vlet_bin") >"$work/$1.out" 2>&1 &
  vlet_pid=$!
  owned_pids+=("$vlet_pid")
  vlet_port=$(listen_port_of "$vlet_pid") || die "vlet over $2 did not start: $(cat "$work/$1.out")"
}

# What /font/version of the executable $1 answers: the version its --version prints, as a JSON
# string.
version_body_of() {
  local line
  line=$("$1" --version) || die "$1 --version failed"
  printf '"%s"' "${line#vlet }"
}

# Puts vlet_release.py (the service's version and ports, which CMake writes into the build
# tree) of the build that made $vlet_bin on PYTHONPATH, for the Python helpers.
use_release_module() {
  local dir
  dir=$(dirname "$vlet_bin")/../release/python
  [ -f "$dir/vlet_release.py" ] || die "no vlet_release.py in the build tree of $vlet_bin ($dir)"
  export PYTHONPATH=$dir${PYTHONPATH:+:$PYTHONPATH}
}

# start_nginx FILE: starts the anchor nginx, with a config of its own in $work/nginx: the same
# answer as /font/version of $vlet_bin with the same four cross-origin headers, and FILE as
# /font/file. Sets nginx_pid and nginx_base.
start_nginx() {
  local file=$1 port version_body
  port=$(free_port)
  version_body=$(version_body_of "$vlet_bin")
  mkdir "$work/nginx"
  cat >"$work/nginx/nginx.conf" <<EOF
daemon off;
worker_processes 2;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 16384; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 100000000;
  keepalive_timeout 300s;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server {
    listen 127.0.0.1:$port;
    location = /font/version {
      default_type "application/json;charset=UTF-8";
      add_header Access-Control-Allow-Origin "*";
      add_header Access-Control-Allow-Headers "Content-Type,AccessToken,X-CSRF-Token, Authorization, Token";
      add_header Access-Control-Allow-Credentials "true";
      add_header Access-Control-Allow-Methods "GET, OPTIONS";
      return 200 '$version_body';
    }
    location = /font/file {
      default_type application/octet-stream;
      alias $file;
    }
  }
}
EOF
  nginx -p "$work/nginx" -e "$work/nginx/error.log" -c "$work/nginx/nginx.conf" &
  nginx_pid=$!
  owned_pids+=("$nginx_pid")
  wait_port "$port"
  nginx_base=http://127.0.0.1:$port
}

# Prints a URL of vlet for path $1 (extra query text $2), signed as a client signs it: the
# lower-case hex HMAC-SHA256 (RFC 2104) under the key of path, Unix time and random text.
# Needs vlet_key and vlet_port. The service accepts t within 15 s, so sign right before use.
signed_url() {
  local path=$1 extra=${2:-} t r s
  t=$(date +%s)
  r=bench$RANDOM$RANDOM
  s=$(printf '%s' "$path$t$r" | openssl dgst -sha256 -mac HMAC -macopt "hexkey:$vlet_key" -r |
    cut -d' ' -f1)
  echo "http://127.0.0.1:$vlet_port$path?t=$t&r=$r&s=$s$extra"
}

# Converts a wrk latency such as 812.00us, 1.25ms or 1.02s to microseconds.
wrk_us() {
  awk -v v="$1" 'BEGIN {
    n = v + 0
    if (v ~ /us$/) print n; else if (v ~ /ms$/) print n * 1000;
    else if (v ~ /m$/) print n * 60e6; else print n * 1e6 }'
}

# Runs wrk for $bench_seconds against URL $1 with $2 connections; sets wrk_rps and wrk_p99_us.
# A run with failed or non-2xx answers aborts the benchmark: its rate would mean nothing.
run_wrk() {
  local url=$1 conns=$2 threads out
  threads=$((conns < 2 ? conns : 2))
  out=$(wrk -t"$threads" -c"$conns" -d"${bench_seconds}s" --timeout 10s --latency "$url") ||
    die "wrk failed: $out"
  grep -qE 'Non-2xx|Socket errors' <<<"$out" && die "wrk saw errors against $url: $out"
  wrk_rps=$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")
  wrk_p99_us=$(wrk_us "$(awk '$1 == "99%" {print $2}' <<<"$out")")
  echo "    wrk -c$conns ${url%%\?*}: $wrk_rps req/s, p99 $wrk_p99_us us" >&2
}

# Runs wrk against vlet (path $1, query text $2, signed right before each run) and against the
# URL $3, with $4 connections, $pair_rounds times in turns (vlet, other, other, vlet, ...), so
# load that drifts in from elsewhere on the machine falls on both sides alike. Keeps each
# side's best rate and best p99: v_rps, v_p99, o_rps, o_p99.
pair_wrk() {
  local path=$1 query=$2 other=$3 conns=$4 round side
  v_rps=0 o_rps=0 v_p99=1e18 o_p99=1e18
  for ((round = 0; round < pair_rounds; round++)); do
    for side in v o; do
      ((round % 2)) && side=$([ "$side" = v ] && echo o || echo v)
      if [ "$side" = v ]; then
        run_wrk "$(signed_url "$path" "$query")" "$conns"
        v_rps=$(awk -v a="$v_rps" -v b="$wrk_rps" 'BEGIN { print (b > a) ? b : a }')
        v_p99=$(awk -v a="$v_p99" -v b="$wrk_p99_us" 'BEGIN { print (b < a) ? b : a }')
      else
        run_wrk "$other" "$conns"
        o_rps=$(awk -v a="$o_rps" -v b="$wrk_rps" 'BEGIN { print (b > a) ? b : a }')
        o_p99=$(awk -v a="$o_p99" -v b="$wrk_p99_us" 'BEGIN { print (b < a) ? b : a }')
      fi
    done
  done
}

# Both answer the version before they are measured.
check_version_answers() {
  local version_body
  version_body=$(version_body_of "$vlet_bin")
  [ "$(curl -s "$(signed_url /font/version)")" = "$version_body" ] || die "vlet does not answer its version"
  [ "$(curl -s "$nginx_base/font/version")" = "$version_body" ] || die "nginx does not answer the version"
}

# The /font/version rows: rate and p99 latency of vlet beside nginx, for each of conn_counts.
version_rows() {
  local c
  for c in "${conn_counts[@]}"; do
    pair_wrk /font/version "" "$nginx_base/font/version" "$c"
    add_row "version req/s, $c conn" "$(calc "$v_rps" %.0f)" "$(calc "$o_rps" %.0f)" \
      "$(calc "$v_rps / $o_rps")" ">=" 1.0
    add_row "version p99 us, $c conn" "$(calc "$v_p99" %.0f)" "$(calc "$o_p99" %.0f)" \
      "$(calc "$v_p99 / $o_p99")" "<=" 1.0
  done
}

# Times one request with curl and prints seconds; $1 the expected status, the rest curl's.
curl_seconds() {
  local want=$1 got
  shift
  got=$(curl -s -o /dev/null --max-time 60 -w '%{http_code} %{time_total}' "$@") ||
    die "curl failed: $*"
  [ "${got%% *}" = "$want" ] || die "status ${got%% *} instead of $want from: $*"
  echo "${got#* }"
}

# Times a command run directly (no shell, output dropped) and prints seconds; the clock is read
# without a fork.
exec_seconds() {
  local t0=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || die "failed: $*"
  local t1=$EPOCHREALTIME
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f\n", b - a }'
}

# Prints the median of its numeric arguments.
median() {
  printf '%s\n' "$@" | sort -g |
    awk '{a[NR] = $1} END { if (NR % 2) print a[(NR + 1) / 2]; else print (a[NR / 2] + a[NR / 2 + 1]) / 2 }'
}

# Resident memory in KiB: current (VmRSS) and peak since the last reset (VmHWM).
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
# The part of it that is the process's own memory, not pages of its executable and libraries.
rss_anon_kib() { awk '/^RssAnon:/ {print $2}' "/proc/$1/status"; }
hwm_kib() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }

# Starts a peak measurement of process $1: resets its peak to its current size when the kernel
# lets us (clear_refs, value 5), else samples VmRSS every 10 ms in the background.
peak_start() {
  peak_pid=$1
  peak_sampler=
  if echo 5 2>/dev/null >"/proc/$peak_pid/clear_refs"; then return 0; fi
  rss_kib "$peak_pid" >"$work/peak"
  (
    for ((i = 0; i < 60000; i++)); do
      kill -0 "$peak_pid" 2>/dev/null || exit 0
      r=$(rss_kib "$peak_pid")
      [ "$r" -gt "$(cat "$work/peak")" ] && echo "$r" >"$work/peak"
      sleep 0.01
    done
  ) &
  peak_sampler=$!
  owned_pids+=("$peak_sampler")
}

# Prints the peak in KiB since peak_start.
peak_end() {
  if [ -z "$peak_sampler" ]; then hwm_kib "$peak_pid"; return 0; fi
  kill "$peak_sampler" 2>/dev/null || true
  wait "$peak_sampler" 2>/dev/null || true
  cat "$work/peak"
}

# The result table. add_row FIGURE VLET ANCHOR RATIO OP GOAL: met when RATIO OP GOAL holds.
table=()
add_row() {
  local figure=$1 vlet=$2 anchor=$3 ratio=$4 op=$5 goal=$6 met
  met=$(awk -v r="$ratio" -v g="$goal" -v op="$op" 'BEGIN {
    ok = (op == ">=") ? r >= g : r <= g; print ok ? "yes" : "NO" }')
  table+=("$figure|$vlet|$anchor|$(printf '%.3f' "$ratio")|$op $goal|$met")
  echo "  $figure: vlet $vlet, anchor $anchor, ratio $(printf '%.3f' "$ratio") (goal $op $goal): $met" >&2
}

print_table() {
  printf '| %s | %s | %s | %s | %s | %s |\n' figure vlet anchor ratio goal met
  printf '|---|---|---|---|---|---|\n'
  local row
  for row in "${table[@]}"; do
    IFS='|' read -r f v a r g m <<<"$row"
    printf '| %s | %s | %s | %s | %s | %s |\n' "$f" "$v" "$a" "$r" "$g" "$m"
  done
}

# Arithmetic with decimals: calc 'a / b' prints the value with the given printf format.
calc() { awk "BEGIN { printf \"${2:-%.6f}\", $1 }"; }
