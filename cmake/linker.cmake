# Linking the test programs with GNU ld costs a sixth of a clean build; mold
# links the same objects in about a third of the processor time. Taken when
# the machine has it (the install script brings it), GNU ld otherwise.
option(TARVEX_USE_MOLD "Link with mold when it is installed" ON)
if(TARVEX_USE_MOLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
  find_program(TARVEX_MOLD mold)
  if(TARVEX_MOLD)
    # Not for the release build: it packs relocations (below), and this mold
    # does not mark a packed image as needing a loader that applies them.
    add_link_options($<$<NOT:$<CONFIG:Release>>:-fuse-ld=mold>)
  endif()
endif()

# A release image carries only the code something reaches: each function and
# datum in a section of its own, and the linker drops the sections nothing
# refers to. With -O2 rather than CMake's -O3, which inlines the template-heavy
# layers into a larger image for no gain the benchmarks show, the application
# image's code is a quarter smaller (15 MB against 20) and 2 MB less of it is
# resident once the first screen is up.
add_compile_options($<$<CONFIG:Release>:-O2> $<$<CONFIG:Release>:-ffunction-sections>
                    $<$<CONFIG:Release>:-fdata-sections>)
add_link_options($<$<CONFIG:Release>:-Wl,--gc-sections>)
# The relative relocations (a third of the image's, each 24 bytes in .rela.dyn
# that the loader reads at every start) are packed as a bitmap the loader
# applies in one pass: 1.4 MB less of the image read and resident.
add_link_options($<$<CONFIG:Release>:-Wl,-z,pack-relative-relocs>)
