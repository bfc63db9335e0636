#!/usr/bin/env bash
# orvanel-calc.exe under Wine against the Linux orvanel-calc on a table of
# documents: the same bytes on standard output and standard error, the same
# exit status.
#
#   compare_calc.sh LINUX_TOOL WINE_RUN WINDOWS_TOOL TABLE
#
# Each line of TABLE is "ARGS :: STANDARD INPUT" ("#" starts a comment); the
# argument @input stands for a file holding the input.
set -uo pipefail
linux_tool=$1 wine_run=$2 windows_tool=$3 table=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

run() {  # run NAME TOOL... with the case's arguments, into NAME.out/.err/.status
  local name=$1
  shift
  "$@" "${args[@]}" <input.json >"$name.out" 2>"$name.err"
  echo $? >"$name.status"
}

cases=0
failures=0
while IFS= read -r line; do
  [[ -z $line || $line == \#* ]] && continue
  arg_text=${line%%::*}
  input=${line#*::}
  input=${input# }
  printf '%s' "$input" >input.json
  read -r -a args <<<"$arg_text"
  for i in "${!args[@]}"; do
    [[ ${args[$i]} == @input ]] && args[$i]=input.json
  done
  run linux "$linux_tool"
  run windows "$wine_run" "$windows_tool"
  # Status 1 with nothing on either stream is the tool failing to write its
  # output at all (seen once under Wine on a loaded machine), not a result:
  # run it once more, and say so.
  if [[ $(cat windows.status) == 1 && ! -s windows.out && ! -s windows.err ]]; then
    echo "RETRY (status 1, no output) for: $line"
    run windows "$wine_run" "$windows_tool"
  fi
  cases=$((cases + 1))
  for part in status out err; do
    if ! cmp -s "linux.$part" "windows.$part"; then
      failures=$((failures + 1))
      echo "DIFFERENT $part for: $line"
      diff <(head -c 2000 "linux.$part") <(head -c 2000 "windows.$part") | head -n 10
    fi
  done
done <"$table"

echo "$cases documents, $failures differences"
[[ $cases -gt 0 && $failures -eq 0 ]]
