# help_options PROGRAM: the options that PROGRAM --help lists, one a line ("-h", "--help",
# "--user", ...), read without a display and in English. Qt's help starts an option's line with
# "  -h, --help" or "  --user <NAME>".
help_options() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LANGUAGE -u LC_ALL -u LC_MESSAGES \
        LANG=C.UTF-8 "$1" --help |
        grep -E '^  -' | sed 's/^  //; s/  .*//; s/ <.*//; s/, /\n/'
}
