# bash completion for veltrano-helper: its commands, their options, and file names after --output
# and --password-file.

_veltrano_helper() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    # Bash splits "--output=FILE" at the "=" into three words.
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi

    local valued='--user --password-file --max-time --mailing --output'
    case $prev in
    --output | --password-file)
        compopt -o filenames 2>/dev/null
        # Read as lines: a name such as "[z]" must not be expanded into other names.
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return
        ;;
    --user | --max-time | --mailing)
        COMPREPLY=()
        return
        ;;
    esac

    local command= word i
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ " $valued " == *" $word "* ]]; then
            [[ ${COMP_WORDS[i + 1]-} == = ]] && ((i++))
            ((i++))
        elif [[ $word != -* ]]; then
            command=$word
            break
        fi
    done

    local common='--user --password-stdin --password-file -q --quiet -v --verbose --max-time'
    local options
    case $command in
    '')
        if [[ $cur == -* ]]; then
            options='-h --help -V --version'
        else
            options='list export'
        fi
        ;;
    list) options="--json $common" ;;
    export) options="--mailing --who-read --who-clicked --output --force $common" ;;
    *) options= ;;
    esac
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
}

complete -F _veltrano_helper veltrano-helper
