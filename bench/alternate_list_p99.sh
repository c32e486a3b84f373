#!/usr/bin/env bash
# /font/version p99 on one connection while four loops fetch /font/list, for two builds of
# vlet started in turns, round after round. On a shared 2-core machine that row moves by a
# factor of two between runs of one build, so two builds are compared side by side:
#
#   bench/alternate_list_p99.sh OLD_VLET NEW_VLET [ROUNDS]
#
# Needs the corpus of bench/corpus.sh (VLET_CORPUS, default /tmp/vlet-corpus), wrk, curl and
# openssl; each build takes the service's first free port, so run it where no other vlet
# listens (or in `unshare -n`).
set -euo pipefail
old=$1 new=$2 rounds=${3:-3}
corpus=${VLET_CORPUS:-/tmp/vlet-corpus}
key=$(openssl rand -hex 16)

signed_url() {
  local path=$1 t r s
  t=$(date +%s)
  r=$(openssl rand -hex 8)
  s=$(printf '%s' "$path$t$r" | openssl dgst -sha256 -mac HMAC -macopt "hexkey:$key" -r | cut -d' ' -f1)
  echo "http://127.0.0.1:$port$path?t=$t&r=$r&s=$s"
}

# Fetches the list 20 times over one connection, again and again, for `seconds`.
list_loop() {
  local end=$((SECONDS + $1)) url args
  while ((SECONDS < end)); do
    url=$(signed_url /font/list)
    args=()
    for ((j = 0; j < 20; j++)); do args+=(-o /dev/null "$url"); done
    curl -s --max-time 30 "${args[@]}" || true
  done
}

# The port the service writing its start line into $1 serves on, once it has written it (after
# five seconds, none).
serving_port() {
  local i found
  for ((i = 0; i < 50; i++)); do
    found=$(sed -n 's/.* serving on 127\.0\.0\.1:\([0-9]*\) .*/\1/p' "$1")
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.1
  done
  return 1
}

measure() {
  local bin=$1 work pid loops=() p99
  work=$(mktemp -d)
  (cd "$work" && exec env VLET_SIGN_KEY="$key" windir="$corpus/system" \
    localappdata="$corpus/user" "$bin") >"$work/out" 2>&1 &
  pid=$!
  port=$(serving_port "$work/out") || {
    kill "$pid" 2>/dev/null
    echo "$bin did not start: $(cat "$work/out")" >&2
    exit 1
  }
  for ((k = 0; k < 4; k++)); do
    list_loop 10 &
    loops+=("$!")
  done
  sleep 0.3
  p99=$(wrk -t1 -c1 -d6s --latency "$(signed_url /font/version)" | awk '/ 99%/ { print $2 }')
  for loop in "${loops[@]}"; do wait "$loop"; done
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  rm -rf "$work"
  echo "$p99"
}

for ((round = 1; round <= rounds; round++)); do
  echo "round $round: old $(measure "$old"), new $(measure "$new")"
done
