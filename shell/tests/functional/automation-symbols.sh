#!/usr/bin/env bash
# The shipped executable never calls WebKit's automation switch; the test
# build does (so this check can tell them apart).
set -euo pipefail
shipped="$1"
automation="$2"
symbol=webkit_web_context_set_automation_allowed
# grep reads the whole list: with -q it would stop at the first match, and
# nm, cut off, would fail the pipeline.
if nm -D --undefined-only "$shipped" | grep -w "$symbol" >/dev/null; then
  echo "$shipped imports $symbol: the shipped build has the automation mode" >&2
  exit 1
fi
if ! nm -D --undefined-only "$automation" | grep -w "$symbol" >/dev/null; then
  echo "$automation does not import $symbol: the check would not see it" >&2
  exit 1
fi
echo "only $(basename "$automation") can allow automation"
