# Sanitizer and fuzzing builds.
#
#   -DZVK_SANITIZE=ON  everything built with AddressSanitizer and UndefinedBehaviorSanitizer
#                      (GCC or clang); undefined behaviour aborts, float-to-integer
#                      overflow included. The tests and the fuzz corpus replays run as usual.
#   -DZVK_FUZZ=ON      clang only (-DCMAKE_CXX_COMPILER=clang++): the same sanitizers plus
#                      libFuzzer; the targets in tests/fuzz become fuzzers (scripts/fuzz.sh).
option(ZVK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ZVK_FUZZ "Build the fuzz targets with libFuzzer (clang); implies ZVK_SANITIZE" OFF)

if(ZVK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZVK_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(ZVK_SANITIZE ON)
  # Coverage feedback from our own code; the fuzz targets link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(ZVK_SANITIZE)
  set(ZVK_SANITIZER_FLAGS -fsanitize=address,undefined,float-cast-overflow
    -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${ZVK_SANITIZER_FLAGS})
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
