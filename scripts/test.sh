#!/usr/bin/env bash
# Set up, build, and run every test: the whole suite in a normal build (warnings are errors
# here), again under AddressSanitizer with UndefinedBehaviorSanitizer, the tests that run code
# on several threads at once under ThreadSanitizer, a short run of every fuzzing target, and
# the Windows host under Wine.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
install_packages "${test_packages[@]}"

echo "== normal build: every test"
build_tree "$build" all -DVLET_WERROR=ON -DVLET_SANITIZE=
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer: every test"
build_tree "$build-address" all -DVLET_WERROR=ON -DVLET_SANITIZE=address
ctest --test-dir "$build-address" --output-on-failure -j"$(nproc)"

# The server and its connections (event streams among them), the blocking executor and the font
# list's reading on it, the font library used from many threads, simultaneous starts racing for
# the instance lock, and the font watcher's thread feeding the streams.
concurrent_targets="vlet_http_test vlet_http_server_test vlet_catalog_test vlet_service_test"
concurrent_targets+=" vletfont_test vlet_font_watch_test"
concurrent_tests='^(Server[A-Za-z]*|BlockingExecutor|ReadFontFiles|InstanceLock|FeedScenario|FontChangeWatcher|ChangeBatcher)\.|^FontSetTest\.SetsOnDistinctThreads'
echo "== ThreadSanitizer: the tests that run threads at once"
build_tree "$build-thread" "$concurrent_targets" -DVLET_WERROR=ON -DVLET_SANITIZE=thread
ctest --test-dir "$build-thread" --output-on-failure -j"$(nproc)" -R "$concurrent_tests"

# Every libFuzzer target for a short while from the committed seeds, replaying saved findings
# first (clang 16, AddressSanitizer and UndefinedBehaviorSanitizer).
echo "== fuzzing: every target for 30 s"
bash "$root/fuzz/run" 30

# The Windows host: cross-built, tested under Wine, and compared with the Linux service.
bash "$root/scripts/test-windows.sh"
