# The sanitized build: AddressSanitizer and UndefinedBehaviorSanitizer on every
# target, so a stray read, a leak or undefined arithmetic stops the program
# that did it with a report. Every executable carries the runtime's defaults
# (see sanitize/SanitizerOptions.cpp), so tests, their discovery and programs
# run by hand behave alike; the environment's ASAN_OPTIONS, LSAN_OPTIONS and
# UBSAN_OPTIONS still add to them.

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  message(FATAL_ERROR "SKETCHLOOM_SANITIZE needs GCC or Clang")
endif()

# A float converted to an integer it does not fit is undefined too, but
# -fsanitize=undefined leaves that check out; undefined behaviour is fatal
# rather than a line on standard error.
set(SKETCHLOOM_SANITIZE_FLAGS -fsanitize=address,undefined,float-cast-overflow
  -fno-sanitize-recover=undefined,float-cast-overflow)
add_compile_options(${SKETCHLOOM_SANITIZE_FLAGS} -fno-omit-frame-pointer)
add_link_options(${SKETCHLOOM_SANITIZE_FLAGS})
# The tests that lower their own address-space limit skip themselves here
# (tests/support/AddressSpaceLimit.h): the shadow memory alone needs terabytes.

add_library(SketchloomSanitizerOptions OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitize/SanitizerOptions.cpp)
target_compile_definitions(SketchloomSanitizerOptions PRIVATE
  SKETCHLOOM_LEAK_SUPPRESSIONS="${CMAKE_CURRENT_LIST_DIR}/sanitize/leaks.supp")
# Only an executable's own symbols reach the runtime's hooks.
link_libraries("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:SketchloomSanitizerOptions>")
