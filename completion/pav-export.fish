# fish completion for pav-export: its options, the names of the formats, and
# the pav.dat file to read: the .dat files first, and "-" for standard input.
complete -c pav-export -f
complete -c pav-export -s f -l format -x -a 'csv json jsonl html' -d 'The output format'
complete -c pav-export -s o -l output -r -F -d 'The output file'
complete -c pav-export -l into -r -F -d 'Add the files to a history'
complete -c pav-export -l date -x -d 'The date of the pav.dat files, for a page or --into (YYYY-MM-DD)'
complete -c pav-export -l log -r -F -d 'Add the attempts of the mailer'"'"'s log'
complete -c pav-export -s q -l quiet -d 'Print nothing on success'
complete -c pav-export -l from -x -d 'The first date read from a history (YYYY-MM-DD)'
complete -c pav-export -l to -x -d 'The last date read from a history (YYYY-MM-DD)'
complete -c pav-export -l nodelist -r -F -d 'The network'"'"'s nodelist'
complete -c pav-export -s h -l help -d 'Print the usage'
complete -c pav-export -s V -l version -d 'Print the version'
complete -c pav-export -k -a '(__fish_complete_suffix .dat) -' -d 'Data file'
