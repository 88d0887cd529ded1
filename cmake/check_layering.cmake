# Fails when a layer that must build without a display includes GTK or gtkmm.
include(${CMAKE_CURRENT_LIST_DIR}/check_folders.cmake NO_POLICY_SCOPE)
foreach(folder data network repositories presentation core)
  tarvex_check_folder(${folder} "#include[ \t]*[<\"](gtk|gtkmm|gdk|gdkmm)[/.]" "GTK")
endforeach()
tarvex_fail_if_bad("GTK included below the UI layer")
