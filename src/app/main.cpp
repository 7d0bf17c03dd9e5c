#include <cstdio>
#include <string>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/GameApp.h"
#include "app/Options.h"
#include "platform/core/AssetDir.h"
#include "platform/core/Log.h"
#include "platform/core/Printable.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // One heap for every thread. The game's own threads are few and brief (the font and
    // texture jobs at start, the loading thread, the music), and the software renderer's
    // threads allocate little: separate heaps per thread only keep what each freed.
    mallopt(M_ARENA_MAX, 1);
#endif
    if (argc > 0) lap::setProgramPath(argv[0]);
    std::vector<std::string> args(argv + 1, argv + argc);
    lap::ParseResult parsed = lap::parseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "lapline: %s\n", parsed.error.c_str());
        return 2;
    }
    const lap::Options& o = parsed.options;
    if (o.help) {
        std::fputs(lap::usageText().c_str(), stdout);
        return 0;
    }
    using L = lap::log::Level;
    const std::string& lv = o.logLevel;
    lap::log::setLevel(lv == "debug"     ? L::Debug
                       : lv == "warning" ? L::Warning
                       : lv == "error"   ? L::Error
                       : lv == "off"     ? L::Off
                                         : L::Info);
    if (!o.logFile.empty() && !lap::log::setFile(o.logFile)) {
        std::fprintf(stderr, "lapline: --log-file %s: cannot be opened\n",
                     lap::inQuotes(o.logFile).c_str());
        return 2;
    }
    return lap::runGame(o);
}
