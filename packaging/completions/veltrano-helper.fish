# fish completion for veltrano-helper: its commands, their options, and file names after --output
# and --password-file.

set -l commands list export
set -l none "not __fish_seen_subcommand_from $commands"
set -l any "__fish_seen_subcommand_from $commands"

complete -c veltrano-helper -f
complete -c veltrano-helper -n $none -a list -d 'Print your mailings'
complete -c veltrano-helper -n $none -a export -d 'Save who read or clicked a mailing'
complete -c veltrano-helper -n $none -s h -l help -d 'Show the help and exit'
complete -c veltrano-helper -n $none -s V -l version -d 'Show the version and exit'

complete -c veltrano-helper -n $any -l user -x -d 'The Veltrano user name'
complete -c veltrano-helper -n $any -l password-stdin -d 'Read the password from the standard input'
complete -c veltrano-helper -n $any -l password-file -r -F -d 'Read the password from FILE'
complete -c veltrano-helper -n $any -s q -l quiet -d 'Say nothing on success'
complete -c veltrano-helper -n $any -s v -l verbose -d 'Show each request on the standard error'
complete -c veltrano-helper -n $any -l max-time -x -d 'Give up when not done within SECONDS'

complete -c veltrano-helper -n '__fish_seen_subcommand_from list' -l json -d 'Print one JSON array'

set -l exporting '__fish_seen_subcommand_from export'
complete -c veltrano-helper -n $exporting -l mailing -x -d 'The code of the mailing'
complete -c veltrano-helper -n $exporting -l who-read -d 'Who read the mailing'
complete -c veltrano-helper -n $exporting -l who-clicked -d 'Who clicked in the mailing'
complete -c veltrano-helper -n $exporting -l output -r -F -d 'The file to save to, - for stdout'
complete -c veltrano-helper -n $exporting -l force -d 'Replace an existing file'
