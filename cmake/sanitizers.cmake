# TARVEX_SANITIZE: every target built with AddressSanitizer (leaks included)
# and UndefinedBehaviorSanitizer; the first finding ends the program, so a
# test that trips one fails.
option(TARVEX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(TARVEX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
