# Bash completion for vfdconv: its options, and file names for the rest.
_vfdconv()
{
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    local options="-o --output --name --type --header --background --threshold --invert
                   --format --frames --preview --check --decode --window -h --help -V --version"
    case $prev in
        --format) COMPREPLY=($(compgen -W "c bin" -- "$cur")); return ;;
        --background) COMPREPLY=($(compgen -W "black white" -- "$cur")); return ;;
        --name|--type|--threshold) COMPREPLY=(); return ;;
        -o|--output|--check|--decode) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}
complete -o filenames -F _vfdconv vfdconv
