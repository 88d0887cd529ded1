# Fails when a layer that must build without a display includes GTK or gtkmm.
file(GLOB_RECURSE files
  ${ROOT}/data/*.h ${ROOT}/data/*.cc
  ${ROOT}/network/*.h ${ROOT}/network/*.cc
  ${ROOT}/repositories/*.h ${ROOT}/repositories/*.cc
  ${ROOT}/presentation/*.h ${ROOT}/presentation/*.cc
  ${ROOT}/core/*.h ${ROOT}/core/*.cc)
set(bad "")
foreach(f IN LISTS files)
  file(STRINGS ${f} hits REGEX "#include[ \t]*[<\"](gtk|gtkmm|gdk|gdkmm)[/.]")
  if(hits)
    list(APPEND bad "${f}: ${hits}")
  endif()
endforeach()
if(bad)
  list(JOIN bad "\n" text)
  message(FATAL_ERROR "GTK included below the UI layer:\n${text}")
endif()
