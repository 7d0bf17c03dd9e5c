/*
 * Checks that an address is a web URL with a host, then starts a handler program with it as the
 * single argument. openAddress runs the check before the virtual launch, so a backend sees only
 * addresses that passed.
 */
#include "platform/net/SystemOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <thread>

extern char** environ;

namespace lap {

namespace {

// The prefix must be given in lower case, as only s is folded.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

bool isWebAddress(std::string_view url) {
    if (url.size() > 8192) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    size_t rest;
    if (startsWithNoCase(url, "http://"))
        rest = 7;
    else if (startsWithNoCase(url, "https://"))
        rest = 8;
    else
        return false;
    size_t end = url.find_first_of("/?#", rest);
    std::string_view authority =
        url.substr(rest, end == std::string_view::npos ? std::string_view::npos : end - rest);
    // Credentials before '@' are allowed by URLs; the host after them must be there.
    size_t at = authority.rfind('@');
    std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    return !host.empty() && host[0] != ':';
}

bool SystemOpener::openAddress(const std::string& url) {
    return isWebAddress(url) && launch(url);
}

bool XdgOpener::launch(const std::string& url) {
    // Copies, because argv takes pointers to non-const characters.
    std::string program = program_, arg = url;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns an error number rather than -1, hence the test against 0.
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait before the child has ended, so it is repeated.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace lap
