# Makes veltrix-quiz's shell completions for bash, zsh and fish from the one
# table quiztool/completions.txt (its head says how to read it).
#
#   cmake -DTABLE=quiztool/completions.txt -DOUT=DIR -P cmake/completions.cmake
#
# writes DIR/veltrix-quiz (bash), DIR/_veltrix-quiz (zsh) and
# DIR/veltrix-quiz.fish.
cmake_minimum_required(VERSION 3.20)
file(STRINGS "${TABLE}" rows)
set(commands)
set(lineno 0)
foreach(row IN LISTS rows)
  math(EXPR lineno "${lineno} + 1")
  if(row MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  if(NOT row MATCHES "^([^ \t]+)[ \t]+([^ \t]+)[ \t]*(.*)$")
    message(FATAL_ERROR "${TABLE}:${lineno}:1: expected COMMAND WORD WHAT")
  endif()
  set(cmd "${CMAKE_MATCH_1}")
  set(word "${CMAKE_MATCH_2}")
  string(STRIP "${CMAKE_MATCH_3}" what)
  if(cmd STREQUAL ".")
    set(cmd "")
  elseif(NOT cmd IN_LIST commands)
    list(APPEND commands "${cmd}")
    # Every command of the parser answers -h and --help.
    list(APPEND options_${cmd} "-h,--help=flag")
  endif()
  if(word STREQUAL "-")
    set(desc_${cmd} "${what}")
  elseif(what STREQUAL "")
    message(FATAL_ERROR "${TABLE}:${lineno}:1: ${word} takes what?")
  elseif(word MATCHES "^-")
    list(APPEND options_${cmd} "${word}=${what}")
  else()
    # The command's positionals; they all take what the first takes.
    if(NOT DEFINED positional_${cmd})
      set(positional_${cmd} "${what}")
      string(REGEX REPLACE "[][.]" "" name "${word}")
      string(TOLOWER "${name}" positional_name_${cmd})
      set(positional_form_${cmd} "1")
      if(word MATCHES "\\.\\.\\.$")
        set(positional_form_${cmd} "*")
      elseif(word MATCHES "^\\[")
        set(positional_form_${cmd} "?")
      endif()
    endif()
  endif()
endforeach()

# An option's names: "-o,--output" gives "-o;--output".
macro(option_names spec)
  string(REGEX REPLACE "=.*" "" names "${spec}")
  string(REPLACE "," ";" names "${names}")
  string(REGEX REPLACE "^[^=]*=" "" takes "${spec}")
endmacro()

set(header "veltrix-quiz: made by cmake/completions.cmake from quiztool/completions.txt; edit those")

# ---------------------------------------------------------------- bash --
set(bash "# bash completion for ${header}\n")
string(APPEND bash [=[
# What an option or a positional takes, offered for the word being typed.
_veltrix_quiz_take() {
  case $1 in
    flag | text) ;;
    quiz) _filedir vlx ;;
    wordlist) _filedir '@(tsv|txt|csv|kvtml|apkg|colpkg|ods|xlsx)' ;;
    file) _filedir ;;
    dir) _filedir -d ;;
    *) mapfile -t COMPREPLY < <(compgen -W "${1//,/ }" -- "$cur") ;;
  esac
}

_veltrix_quiz() {
  local cur prev words cword split
  _init_completion -s || return
  local i command=
  for ((i = 1; i < cword; i++)); do
    if [[ ${words[i]} != -* ]]; then
      command=${words[i]}
      break
    fi
  done
  local options= takes=
  case $command in
]=])
foreach(cmd "" ${commands})
  set(all)
  set(cases)
  foreach(spec IN LISTS options_${cmd})
    option_names("${spec}")
    string(REPLACE ";" " " words "${names}")
    string(APPEND all " ${words}")
    if(NOT takes STREQUAL "flag")
      string(REPLACE ";" "|" pattern "${names}")
      string(APPEND cases "        ${pattern}) _veltrix_quiz_take ${takes}; return ;;\n")
    endif()
  endforeach()
  string(STRIP "${all}" all)
  if(cmd STREQUAL "")
    # The program's positional is the command: one of these words.
    string(REPLACE ";" "," takes "${commands}")
    string(APPEND bash "    '') options='${all}'\n      takes=${takes} ;;\n")
  else()
    string(APPEND bash "    ${cmd})\n      options='${all}'\n")
    if(cases)
      string(APPEND bash "      case $prev in\n${cases}      esac\n")
    endif()
    string(APPEND bash "      takes=${positional_${cmd}} ;;\n")
  endif()
endforeach()
string(APPEND bash [=[
    *) return ;;
  esac
  [[ $split == true ]] && return  # --option=value of an option that takes none
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  elif [[ $takes ]]; then
    _veltrix_quiz_take "$takes"
  fi
}
complete -F _veltrix_quiz veltrix-quiz
]=])
file(WRITE "${OUT}/veltrix-quiz" "${bash}")

# ----------------------------------------------------------------- zsh --
function(zsh_action takes out)
  if(takes STREQUAL "quiz")
    set(a "_files -g \"*.(#i)vlx(-.)\"")
  elseif(takes STREQUAL "wordlist")
    set(a "_files -g \"*.(#i)(tsv|txt|csv|kvtml|apkg|colpkg|ods|xlsx)(-.)\"")
  elseif(takes STREQUAL "file")
    set(a "_files")
  elseif(takes STREQUAL "dir")
    set(a "_files -/")
  elseif(takes STREQUAL "text")
    set(a " ")
  else()
    string(REPLACE "," " " a "(${takes})")
  endif()
  set(${out} "${a}" PARENT_SCOPE)
endfunction()
function(zsh_specs cmd out)
  set(specs)
  foreach(spec IN LISTS options_${cmd})
    option_names("${spec}")
    string(REPLACE ";" " " group "${names}")
    foreach(n IN LISTS names)
      if(cmd STREQUAL "")
        set(s "'(- :)${n}'")
      elseif(takes STREQUAL "flag")
        set(s "'(${group})${n}'")
      else()
        zsh_action("${takes}" a)
        string(REGEX REPLACE "^-+" "" msg "${names}")
        list(GET names -1 long)
        string(REGEX REPLACE "^-+" "" msg "${long}")
        set(eq "")
        if(n MATCHES "^--")
          set(eq "=")
        endif()
        set(s "'(${group})${n}${eq}:${msg}:${a}'")
      endif()
      string(APPEND specs " \\\n      ${s}")
    endforeach()
  endforeach()
  if(DEFINED positional_${cmd})
    zsh_action("${positional_${cmd}}" a)
    set(form "${positional_form_${cmd}}")
    set(name "${positional_name_${cmd}}")
    if(form STREQUAL "*")
      string(APPEND specs " \\\n      '*:${name}:${a}'")
    elseif(form STREQUAL "?")
      string(APPEND specs " \\\n      '::${name}:${a}'")
    else()
      string(APPEND specs " \\\n      ':${name}:${a}'")
    endif()
  endif()
  set(${out} "${specs}" PARENT_SCOPE)
endfunction()

set(zsh "#compdef veltrix-quiz\n# zsh completion for ${header}\n\n_veltrix-quiz() {\n")
string(APPEND zsh "  local curcontext=$curcontext state line ret=1\n  local -a commands=(")
foreach(cmd IN LISTS commands)
  string(REPLACE "'" "'\\''" d "${desc_${cmd}}")
  string(APPEND zsh "\n    '${cmd}:${d}'")
endforeach()
zsh_specs("" program_specs)
string(APPEND zsh "\n  )\n  _arguments -C${program_specs} \\\n      '1:command:->command' '*::argument:->argument' && ret=0\n")
string(APPEND zsh [=[
  case $state in
    command) _describe -t commands 'veltrix-quiz command' commands && ret=0 ;;
    argument)
      curcontext=${curcontext%:*:*}:veltrix-quiz-$words[1]:
      case $words[1] in
]=])
foreach(cmd IN LISTS commands)
  zsh_specs("${cmd}" specs)
  string(APPEND zsh "        ${cmd}) _arguments -s -S${specs} && ret=0 ;;\n")
endforeach()
string(APPEND zsh "      esac ;;\n  esac\n  return ret\n}\n\n_veltrix-quiz \"$@\"\n")
file(WRITE "${OUT}/_veltrix-quiz" "${zsh}")

# ---------------------------------------------------------------- fish --
function(fish_action takes out)
  if(takes STREQUAL "quiz")
    set(a "-a '(__veltrix_quiz_files quiz)'")
  elseif(takes STREQUAL "wordlist")
    set(a "-a '(__veltrix_quiz_files wordlist)'")
  elseif(takes STREQUAL "file")
    set(a "-F")
  elseif(takes STREQUAL "dir")
    set(a "-a '(__fish_complete_directories)'")
  elseif(takes STREQUAL "text")
    set(a "")
  else()
    string(REPLACE "," " " a "-a '${takes}'")
  endif()
  set(${out} "${a}" PARENT_SCOPE)
endfunction()

set(fish "# fish completion for ${header}\n")
string(APPEND fish [=[

# Folders, and the files of a kind: quiz files or word lists (any case).
function __veltrix_quiz_files --argument-names kind
    set -l pattern '\.vlx$'
    test "$kind" = wordlist; and set pattern '\.(tsv|txt|csv|kvtml|apkg|colpkg|ods|xlsx)$'
    set -l token (commandline -ct)
    for f in "$token"*
        if test -d "$f"
            printf '%s/\n' $f
        else if string match -qri -- $pattern $f
            printf '%s\n' $f
        end
    end
end

complete -c veltrix-quiz -f
]=])
foreach(cmd "" ${commands})
  if(cmd STREQUAL "")
    set(when "__fish_use_subcommand")
  else()
    set(when "'__fish_seen_subcommand_from ${cmd}'")
    string(REPLACE "'" "\\'" d "${desc_${cmd}}")
    string(APPEND fish "\ncomplete -c veltrix-quiz -n __fish_use_subcommand -a ${cmd} -d '${d}'\n")
  endif()
  foreach(spec IN LISTS options_${cmd})
    option_names("${spec}")
    set(flags)
    foreach(n IN LISTS names)
      if(n MATCHES "^--(.*)")
        string(APPEND flags " -l ${CMAKE_MATCH_1}")
      elseif(n MATCHES "^-(.)$")
        string(APPEND flags " -s ${CMAKE_MATCH_1}")
      endif()
    endforeach()
    if(takes STREQUAL "file")
      # Any file: the option takes an argument (-r), files offered (-F);
      # -x would forbid them.
      string(APPEND flags " -r -F")
    elseif(NOT takes STREQUAL "flag")
      fish_action("${takes}" a)
      string(APPEND flags " -x ${a}")
    endif()
    string(STRIP "${flags}" flags)
    string(APPEND fish "complete -c veltrix-quiz -n ${when} ${flags}\n")
  endforeach()
  if(DEFINED positional_${cmd})
    fish_action("${positional_${cmd}}" a)
    if(a)
      string(APPEND fish "complete -c veltrix-quiz -n ${when} ${a}\n")
    endif()
  endif()
endforeach()
file(WRITE "${OUT}/veltrix-quiz.fish" "${fish}")
