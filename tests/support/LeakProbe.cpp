// Loses blocks on purpose and asks the leak checker, with the options this run was given,
// whether it sees them: exit 0 only when it does. In the sanitizer build this is how a run
// shows that its leak checks are on.
#include <sanitizer/lsan_interface.h>

#include <cstdio>
#include <cstdlib>

namespace {

[[gnu::noinline]] void lose(int n) {
    for (int i = 0; i < n; ++i) {
        void* volatile p = std::malloc(size_t(64 + i));
        std::printf("%d", p != nullptr);
        p = nullptr;
    }
}

}  // namespace

int main() {
    lose(16);
    std::printf("\n");
    const bool found = __lsan_do_recoverable_leak_check() != 0;
    std::fflush(stdout);
    // Out without the check at exit, which would report the same blocks again.
    std::_Exit(found ? 0 : 1);
}
