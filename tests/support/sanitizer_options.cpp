// AddressSanitizer's defaults for every test program (the environment's
// ASAN_OPTIONS add to them). GCC 12's leak checker follows the blocks of
// thread-local storage that glibc 2.36 gives libraries loaded later through
// __tls_get_addr, misreads some of them and crashes at exit scanning a
// made-up range; such blocks hold no pointer a test relies on.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
