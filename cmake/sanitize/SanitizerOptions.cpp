// The sanitizer runtime's defaults for every program of the sanitized build.
// The runtime reads these before the environment's options, which override
// them one by one.
//
// A report ends the program with SIGABRT: an exit status of 1, the runtime's
// own choice, is also what the converter says for an unreadable input, and a
// test could take the one for the other.

extern "C" {

// Initialisation order across translation units and stack memory used after
// its function returned are checked too.
const char* __asan_default_options() {
  return "abort_on_error=1:check_initialization_order=1:strict_init_order=1:"
         "detect_stack_use_after_return=1";
}

// Leaks inside the system's libraries (fontconfig, D-Bus, Qt's platform
// plugins) are theirs; the file names each one and why.
const char* __lsan_default_options() { return "suppressions=" SKETCHLOOM_LEAK_SUPPRESSIONS; }

const char* __ubsan_default_options() {
  return "abort_on_error=1:halt_on_error=1:print_stacktrace=1";
}
}
