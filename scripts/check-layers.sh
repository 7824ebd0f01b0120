#!/usr/bin/env bash
# Lists every include that runs against the direction of the layers, every Qt include outside the
# layers that may use Qt, and every link to Qt or storage from a layer that must stand without
# them; exits 1 if there is any.
#   ui -> commands -> editor -> core -> model, and the program's main (ui/main.cpp) -> storage
#   commands -> solver (the hint and the new stage), solver -> model
#   tools -> solver, storage, model;  storage -> model
#   storage implements core's persistence interface (core/persistence.h), and nothing else of core
#   is in its reach; ui's main wires storage into core.
#   The kept data (model/kept_data.h) is all that storage, the tools and the solver see of the
#   game's data: the one header of core that storage includes itself includes only model headers,
#   and none of them names core's play state or the game object, not even declared ahead.
#   Qt: storage (Qt Core only), ui and tools; none in model, core, editor, commands and solver.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [model]="model"
  [core]="model core"
  [editor]="model core editor"
  [commands]="model core editor solver commands"
  [ui]="model core editor commands storage ui"
  [solver]="model solver"
  [storage]="model storage"
  [tools]="model storage solver tools"
)
# Single headers of another layer that a layer may include besides its own.
declare -A allowed_headers=([storage]="core/persistence.h")
declare -A qt=([storage]=core [ui]=any [tools]=any)
# The layers that see the kept data alone, and the names of core's that they must not use.
kept_only=(storage tools solver)
play_state_names='PlayState|Game|Form1State|GameWindow' 
qt_core='QtCore|QByteArray|QCoreApplication|QDir|QFile|QFileDevice|QFileInfo|QIODevice|QLibraryInfo|QLocale|QLockFile|QSaveFile|QStandardPaths|QString|QStringList|QTranslator'
# The layers whose libraries link neither Qt nor storage.
plain=(model core editor commands solver)

faults=0
for layer in "${!allowed[@]}"; do
  [ -d "$layer" ] || continue
  while IFS=: read -r file line text; do
    header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$text")
    target=${header%%/*}
    if [[ " ${allowed[$layer]} " != *" $target "* && " ${allowed_headers[$layer]:-} " != *" $header "* ]]; then
      echo "$file:$line: $layer may not include $header: $text"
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
# A single header that a layer may include holds that layer to its own reach: what the header
# includes, the layer must be allowed to include too.
for layer in "${!allowed_headers[@]}"; do
  for header in ${allowed_headers[$layer]}; do
    while IFS=: read -r line text; do
      included=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$text")
      if [[ " ${allowed[$layer]} " != *" ${included%%/*} "* ]]; then
        echo "$header:$line: $layer includes $header, which includes $included: $text"
        faults=1
      fi
    done < <(git grep -h -n -E '^\s*#\s*include\s+"' -- "$header" || true)
  done
done
for layer in "${kept_only[@]}"; do
  if git grep -n -w -E "$play_state_names" -- "$layer"; then
    echo "$layer names core's play state or the game object: it may see the kept data only"
    faults=1
  fi
done
for layer in "${plain[@]}"; do
  [ -f "$layer/CMakeLists.txt" ] || continue
  if git grep -n -E 'Qt6::|rirezur2_storage' -- "$layer/CMakeLists.txt"; then
    echo "$layer/CMakeLists.txt: $layer may link neither Qt nor storage"
    faults=1
  fi
done
exit $faults
