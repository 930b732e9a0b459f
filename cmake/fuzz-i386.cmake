# Toolchain for the fuzz tree: clang with -m32, every object built for
# libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer.
include(${CMAKE_CURRENT_LIST_DIR}/i386.cmake)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_ASM_COMPILER clang-14)
set(FUZZ_FLAGS "-m32 -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined")
set(CMAKE_C_FLAGS_INIT "${FUZZ_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${FUZZ_FLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 -fsanitize=address,undefined")
