// Leaks the sanitizer must not blame on the game: allocations Mesa's software GL driver
// makes once and never frees. (The one definition of this hook in the test program.)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\n"
           "leak:libLLVM\n";
}
