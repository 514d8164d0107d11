# fish completion for pav: the log switch first, then the log's name: the .log
# files and compressed logs (.gz, .xz, .zst) first, and "-" for standard input.

# True when the log switch is the only argument before the one completed.
function __pav_after_log_switch
    set -l tokens (commandline -opc)
    test (count $tokens) -eq 2; and string match -qr '^[-/][lL]' -- $tokens[2]
end

complete -c pav -f
complete -c pav -n __fish_is_first_arg -l help -d 'Print the banner and the usage text'
complete -c pav -n __fish_is_first_arg -l version -d 'Print the version'
complete -c pav -n __fish_is_first_arg -s l -d 'Read the log named next'
complete -c pav -n __pav_after_log_switch -k -a '(__fish_complete_suffix .log; __fish_complete_suffix .gz; __fish_complete_suffix .xz; __fish_complete_suffix .zst) -' -d 'Log'
