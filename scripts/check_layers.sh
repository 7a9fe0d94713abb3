#!/usr/bin/env bash
# The layers of each deliverable include only the layers below them: a source of a layer
# that includes "<higher layer>/..." is named with the line. Exits non-zero when any does.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1

# deliverable:bottom layer,...,top layer
deliverables=(
  "lumorahost:os,diagnostics,channel,engine,frames,service,entry"
  "gearbox:include,os,messages,power,tuning,exports"
)

status=0
checked=0
for entry in "${deliverables[@]}"; do
  deliverable=${entry%%:*}
  IFS=, read -r -a layers <<<"${entry#*:}"
  for ((level = 0; level < ${#layers[@]}; ++level)); do
    layer=${layers[level]}
    higher=("${layers[@]:level+1}")
    files=$(git ls-files -- "$deliverable/$layer/*.cpp" "$deliverable/$layer/*.h" \
      "$deliverable/$layer/*.inc" "$deliverable/$layer/*.c")
    [ -n "$files" ] || continue
    checked=$((checked + $(wc -l <<<"$files")))
    [ ${#higher[@]} -gt 0 ] || continue
    pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($(IFS='|'; echo "${higher[*]}"))/"
    while IFS= read -r hit; do
      [ -n "$hit" ] || continue
      echo "layers: $hit includes a layer above $deliverable/$layer"
      status=1
    done < <(grep -HnE "$pattern" $files)
  done
done
[ $checked -gt 0 ] || { echo "layers: no source found in any layer"; exit 1; }
[ $status -eq 0 ] && echo "layers: $checked files of lumorahost and gearbox include only their own layer and those below"
exit $status
