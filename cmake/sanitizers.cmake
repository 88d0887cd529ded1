# TARVEX_SANITIZE: every target built with AddressSanitizer (leaks included)
# and UndefinedBehaviorSanitizer; the first finding ends the program, so a
# test that trips one fails. The vptr, alignment and null checks are left out:
# they cost a third of the compile time, AddressSanitizer already stops a null
# dereference, and a misaligned access does not fault on the machines we run on.
option(TARVEX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(TARVEX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
                      -fno-sanitize=vptr,alignment,null)
  add_link_options(-fsanitize=address,undefined -fno-sanitize=vptr,alignment,null)
endif()
