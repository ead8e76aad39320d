#!/usr/bin/env bash
# bashcompletion_test.sh FOLDER PROGRAM: bash-completion's own loader finds the completion for
# veltrano-helper in FOLDER (as in its completionsdir), and it offers the commands, the options of
# each, every option that PROGRAM --help lists, and file names after --output and --password-file.
set -euo pipefail
# shellcheck source=helpoptions.sh
source "$(dirname "${BASH_SOURCE[0]}")/helpoptions.sh"
program=$(realpath "$2")
folder=$(cd "$1" && pwd)
[ "$(basename "$folder")" = completions ] || { echo "FAIL: $folder is no completions folder" >&2; exit 1; }

# Only FOLDER, never the completions of the person running the test.
export BASH_COMPLETION_USER_DIR=${folder%/completions}
export XDG_DATA_DIRS=/nonexistent
# shellcheck disable=SC1091
source "$(pkg-config --variable=datadir bash-completion)/bash-completion/bash_completion"
__load_completion veltrano-helper || { echo "FAIL: bash-completion did not load it" >&2; exit 1; }
function=$(complete -p veltrano-helper | sed -n 's/.* -F \([^ ]*\) .*/\1/p')
[ -n "$function" ] || { echo "FAIL: no completion function: $(complete -p veltrano-helper)" >&2; exit 1; }

files=$(mktemp -d)
trap 'rm -rf "$files"' EXIT
mkdir "$files/other folder"
touch "$files/out.txt" "$files/my secret" "$files/other folder/[z]" "$files/other folder/z"
cd "$files"

failures=0
# completes EXPECTED WORD...: with the words of the line, the last one being completed, the
# completion offers exactly EXPECTED (one per line, in any order).
completes() {
    local expected=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    local previous=
    ((COMP_CWORD > 0)) && previous=${COMP_WORDS[COMP_CWORD - 1]}
    # As bash runs it: without errexit, under which compopt fails outside a real completion.
    set +e
    "$function" veltrano-helper "${COMP_WORDS[COMP_CWORD]}" "$previous"
    set -e
    local offered
    offered=$(printf '%s\n' ${COMPREPLY[@]+"${COMPREPLY[@]}"} | sed '/^$/d' | sort)
    if [ "$offered" != "$(sed '/^$/d' <<<"$expected" | sort)" ]; then
        echo "FAIL: [$*] offers [$(tr '\n' ' ' <<<"$offered")], expected [$(tr '\n' ' ' <<<"$expected")]" >&2
        failures=$((failures + 1))
    fi
}

common='--user --password-stdin --password-file -q --quiet -v --verbose --max-time'
export_options="--mailing --who-read --who-clicked --output --force $common"
lines() { tr ' ' '\n' <<<"$*"; }

completes "$(lines list export)" veltrano-helper ''
completes "$(lines export)" veltrano-helper e
completes "$(lines -h --help -V --version)" veltrano-helper -
completes "$(lines --json "$common")" veltrano-helper list -
completes "$(lines "$export_options")" veltrano-helper export ''
completes "$(lines --who-read --who-clicked)" veltrano-helper export --who
completes "$(lines --verbose)" veltrano-helper export --mailing A1 --v
# A value that looks like a command or an option is no command.
completes "$(lines "$export_options")" veltrano-helper --user list export --mailing list -
completes "$(lines --json "$common")" veltrano-helper --user = export list -
# No guesses for codes, user names or times.
completes '' veltrano-helper export --mailing ''
completes '' veltrano-helper list --user ''
completes '' veltrano-helper export --max-time ''
# File names, also with a space and after "=" (which bash splits off).
completes "$(printf '%s\n' out.txt 'other folder')" veltrano-helper export --output o
completes 'my secret' veltrano-helper list --password-file my
completes "$(printf '%s\n' 'my secret' 'other folder' out.txt)" veltrano-helper export --output = ''
completes out.txt veltrano-helper export --output = ou
# A name is offered as it is, never taken as a pattern for others.
completes 'other folder/[z]' veltrano-helper export --output 'other folder/['
completes '' veltrano-helper frobnicate -

# Whatever --help lists is offered somewhere.
offered_anywhere() {
    local command
    for command in '' list export; do
        COMP_WORDS=(veltrano-helper $command -)
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        set +e
        "$function" veltrano-helper - "${COMP_WORDS[COMP_CWORD - 1]}"
        set -e
        printf '%s\n' "${COMPREPLY[@]}"
    done
}
missing=$(grep -vxF -f <(offered_anywhere) <(help_options "$program")) || true
if [ -n "$missing" ]; then
    echo "FAIL: options of --help that the completion never offers: $(echo $missing)" >&2
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || exit 1
echo "bash completion: all cases passed"
