# help_options PROGRAM: the options that PROGRAM --help lists, one a line ("-h", "--help",
# "--user", ...), read without a display. Qt's help starts an option's line with "  -h, --help" or
# "  --user <NAME>".
help_options() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$1" --help |
        grep -E '^  -' | sed 's/^  //; s/  .*//; s/ <.*//; s/, /\n/'
}
