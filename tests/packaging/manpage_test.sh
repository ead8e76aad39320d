#!/usr/bin/env bash
# manpage_test.sh PROGRAM PAGE: man reads the manual page PAGE without a warning (lintian's own
# check), and every option that PROGRAM --help lists has an entry of its own under OPTIONS.
set -euo pipefail
# shellcheck source=helpoptions.sh
source "$(dirname "${BASH_SOURCE[0]}")/helpoptions.sh"
program=$1
page=$2
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

warnings=$(man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man warns about the manual page: $warnings"

options=$(help_options "$program") || true
[ -n "$options" ] || fail "--help lists no options"

# The entries under OPTIONS are the lines indented as its terms are: "-q, --quiet", "--user NAME".
entries=$(MANWIDTH=200 man -E UTF-8 -l "$page" 2>/dev/null | sed -n '/^OPTIONS$/,/^[A-Z]/p' |
    grep -E '^ {7}-' | grep -oE -- '-{1,2}[[:alnum:]][[:alnum:]-]*') || true
missing=$(grep -vxF -f <(echo "$entries") <<<"$options") || true
[ -z "$missing" ] || fail "options of --help without an entry under OPTIONS in the manual page: $(echo $missing)"
echo "manual page: every option of --help has its entry: $(echo $options)"
