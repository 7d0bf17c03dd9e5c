/*
 * Checks which addresses count as web addresses and how one reaches the program that opens it. The
 * first test puts a table of addresses to both isWebAddress and a recording opener, which must
 * agree. The second sends one address through XdgOpener to a real shell script, which writes what
 * it was given into a named pipe for the test to read.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/net/SystemOpener.h"

using namespace lap;

TEST(SystemOpener, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* url;
        bool web;
    };
    const Case cases[] = {
        {"https://example.org/app?id=lapline", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {"https://user@example.org:8443/x#y", true},
        {"file:///etc/passwd", false},
        {"market://details?id=x", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path", false},
        {"https://:80/", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--help", false},
        {"-https://example.org", false},
        {"", false},
    };
    RecordingOpener opener;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(isWebAddress(c.url), c.web);
        EXPECT_EQ(opener.openAddress(c.url), c.web);
        // Accepted addresses are gathered in table order, so the comparison after the loop also
        // shows that refused ones were not recorded and that the text is unchanged, capitals
        // included.
        if (c.web) expected.emplace_back(c.url);
    }
    EXPECT_EQ(opener.opened, expected);
    // Same form as the accepted addresses; only its length, 20 + 9000 characters, sets it apart.
    EXPECT_FALSE(isWebAddress("https://example.org/" + std::string(9000, 'a')));
}

// The desktop opener runs the handler with the address as its one argument, untouched
// by any shell: a stand-in handler reports its arguments through a pipe.
TEST(SystemOpener, TheHandlerGetsTheAddressAsItsOneArgument) {
    auto dir =
        std::filesystem::temp_directory_path() / ("lapline-opener-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string fifo = (dir / "args").string(), handler = (dir / "handler.sh").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        std::ofstream h(handler);
        h << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << fifo << "'\n";
    }
    std::filesystem::permissions(handler, std::filesystem::perms::owner_all);
    // Opened before the handler runs: without O_NONBLOCK this open would wait for a writer that
    // has not been started yet.
    int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);

    // Full of characters a shell would act on, but with %20 for the space, since an address with a
    // space is refused.
    const std::string url = "https://example.org/a?b=1&c=$(touch%20x);d=`id`'\"";
    XdgOpener opener(handler);
    ASSERT_TRUE(opener.openAddress(url));
    std::string got;
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 5000) > 0) {
        char buf[512];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) {
            // A read of 0 after some data means the script has closed its end.
            if (!got.empty()) break;
            continue;  // the writer has not opened its end yet
        }
        got.append(buf, size_t(n));
    }
    ::close(fd);
    EXPECT_EQ(got, "1|" + url);
    EXPECT_FALSE(std::filesystem::exists(dir / "x"));

    // The address is a good one, so the false can only come from the handler that is not there.
    XdgOpener missing((dir / "no-such-handler").string());
    EXPECT_FALSE(missing.openAddress("https://example.org"));
    std::filesystem::remove_all(dir);
}
