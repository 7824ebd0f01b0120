#!/usr/bin/env bash
# Lists every include that runs against the direction of the layers, and every Qt include outside
# the layers that may use Qt; exits 1 if there is any.
#   model <- storage <- core <- editor <- ui
#   model <- solver <- tools, and solver <- ui (the hint)
#   Qt: storage (Qt Core only), ui and tools.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [model]="model"
  [storage]="model storage"
  [core]="model storage core"
  [editor]="model storage core editor"
  [ui]="model storage core editor solver ui"
  [solver]="model solver"
  [tools]="model storage solver tools"
)
declare -A qt=([storage]=core [ui]=any [tools]=any)
qt_core='QtCore|QByteArray|QCoreApplication|QDir|QFile|QFileDevice|QFileInfo|QIODevice|QLibraryInfo|QLocale|QSaveFile|QStandardPaths|QString|QStringList|QTranslator'

faults=0
for layer in "${!allowed[@]}"; do
  [ -d "$layer" ] || continue
  while IFS=: read -r file line text; do
    target=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$text")
    if [[ " ${allowed[$layer]} " != *" $target "* ]]; then
      echo "$file:$line: $layer may not include $target: $text"
      faults=1
    fi
  done < <(git grep -n -E '^\s*#\s*include\s+"' -- "$layer" || true)
  while IFS=: read -r file line text; do
    header=$(sed -E 's/.*#include <([A-Za-z/]+)(\.h)?>.*/\1/' <<<"$text")
    case "${qt[$layer]:-none}" in
      any) ;;
      core) [[ "$header" =~ ^($qt_core)$ ]] || { echo "$file:$line: $layer may use Qt Core only: $text"; faults=1; } ;;
      *) echo "$file:$line: $layer may not use Qt: $text"; faults=1 ;;
    esac
  done < <(git grep -n -E '^\s*#\s*include\s+<Q' -- "$layer" || true)
  if git grep -n -E '^\s*#\s*include\s+"\.\./' -- "$layer"; then faults=1; fi
done
exit $faults
