# bash completion for verbit                                  -*- shell-script -*-
# Installed as share/bash-completion/completions/verbit. Completes the options, and file names
# for the dictionary (-F, -T), the word list (-W), the input and the output. For -F it offers
# verbit's own word list too, installed beside it as share/verbit/words.

_verbit_shipped_list=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../verbit" 2> /dev/null && pwd)/words

_verbit() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  COMPREPLY=()

  # Walk the words before the cursor as verbit reads them: only the second character of an
  # option counts, case folded, and -F, -L, -T and -W take the next word as their value.
  local i word letter awaiting='' names=0
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ -n $awaiting ]]; then
      awaiting=''
    elif [[ ${#word} -ge 2 && $word == -* ]]; then
      letter=${word:1:1}
      case ${letter^^} in
        F | L | T | W) awaiting=${letter^^} ;;
      esac
    else
      names=$((names + 1))
    fi
  done

  case $awaiting in
    L) return 0 ;; # a line length: nothing to offer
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

  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '-D -E -F -L -T -U -V -W' -- "$cur")
  elif ((names < 2)); then
    _verbit_files "$cur"
  fi
  return 0
}

# File and directory names that begin with $1, one per entry, spaces kept.
_verbit_files() {
  mapfile -t COMPREPLY < <(compgen -f -- "$1")
}

complete -o filenames -F _verbit verbit
