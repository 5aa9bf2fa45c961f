# bash completion for verbit                                  -*- shell-script -*-
# Installed as share/bash-completion/completions/verbit. Completes the options (the long ones
# after "--"), and file names
# for the dictionary (-F, -T), the word list (-W), the input and the output. For -F it offers
# verbit's own word list too, installed beside it as share/verbit/words.

_verbit_shipped_list=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../verbit" 2> /dev/null && pwd)/words

_verbit() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  COMPREPLY=()

  # Walk the words before the cursor as verbit reads them: flags may be grouped (-DV), and -F,
  # -J, -L, -T and -W take the rest of their word (-Fwords) or else the next word; so do --file,
  # --line-length, --threads, --text, --write and --output without "=", and the 1.0.0 spellings -File,
  # -Text, -Write; after --parts every file name is an input.
  # "--" ends the options.
  local i j word letter awaiting='' names=0 ended='' parts=''
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ -n $awaiting ]]; then
      awaiting=''
    elif [[ -z $ended && $word == -- ]]; then
      ended=1
    elif [[ -z $ended && $word == --* ]]; then
      case $word in
        --file) awaiting=F ;;
        --line-length | --threads) awaiting=L ;;
        --text) awaiting=T ;;
        --write | --output) awaiting=W ;;
        --parts) parts=1 ;;
      esac
    elif [[ -z $ended && ${#word} -ge 2 && $word == -* ]]; then
      case ${word,,} in
        -file) awaiting=F ;;
        -text) awaiting=T ;;
        -write) awaiting=W ;;
        *)
          for ((j = 1; j < ${#word}; j++)); do
            letter=${word:j:1}
            case ${letter^^} in
              J)
                ((j == ${#word} - 1)) && awaiting=L # a number, as -L's
                break
                ;;
              F | L | T | W)
                ((j == ${#word} - 1)) && awaiting=${letter^^}
                break
                ;;
            esac
          done
          ;;
      esac
    else
      names=$((names + 1))
    fi
  done

  case $awaiting in
    L) return 0 ;; # a line length or a number of threads: nothing to offer
    F)
      _verbit_files "$cur"
      if [[ -f $_verbit_shipped_list && $_verbit_shipped_list == "$cur"* ]] &&
        ! printf '%s\n' "${COMPREPLY[@]}" | grep -qxF -- "$_verbit_shipped_list"; then
        COMPREPLY+=("$_verbit_shipped_list")
      fi
      return 0
      ;;
    T | W)
      _verbit_files "$cur"
      return 0
      ;;
  esac

  if [[ -z $ended && $cur == --* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '--checked --checks= --decode --encode --file --help --line-length
      --output --parts --text --threads --verbose --version --write' -- "$cur")
  elif [[ -z $ended && $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '-C -D -E -F -J -L -T -U -V -W -h' -- "$cur")
  elif [[ -n $parts ]] || ((names < 2)); then # a join of parts takes any number of files
    _verbit_files "$cur"
  fi
  return 0
}

# File and directory names that begin with $1, one per entry, spaces kept.
_verbit_files() {
  mapfile -t COMPREPLY < <(compgen -f -- "$1")
}

complete -o filenames -F _verbit verbit
