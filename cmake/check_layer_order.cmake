# Fails when a layer includes a layer above it (the table in ARCHITECTURE.md):
# core < l10n < printing < data < network < repositories < presentation < features. Each
# entry names the folder and the folders it must not include.
set(rules
  "core|data/ network/ repositories/ presentation/ features/ core/l10n/ core/printing/"
  "core/l10n|data/ network/ repositories/ presentation/ features/ core/printing/"
  "core/printing|data/ network/ repositories/ presentation/ features/"
  "data|network/ repositories/ presentation/ features/"
  "network|repositories/ presentation/ features/"
  "repositories|presentation/ features/"
  "presentation|features/")
set(bad "")
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 forbidden)
  string(REPLACE " " ";" forbidden "${forbidden}")
  file(GLOB_RECURSE files ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cc)
  foreach(f IN LISTS files)
    # core/ holds three layers: l10n and printing are checked on their own.
    if(folder STREQUAL "core" AND f MATCHES "^${ROOT}/core/(l10n|printing)/")
      continue()
    endif()
    file(STRINGS ${f} includes REGEX "^#include[ \t]*\"")
    foreach(line IN LISTS includes)
      foreach(prefix IN LISTS forbidden)
        if(line MATCHES "^#include[ \t]*\"${prefix}")
          list(APPEND bad "${f}: ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n" text)
  message(FATAL_ERROR "Includes against the layer order:\n${text}")
endif()
