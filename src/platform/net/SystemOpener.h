#pragma once
// Opening an address with the system's handler (the browser, or a store app). Only web
// addresses are ever opened: openAddress() checks the address and hands it to the
// backend, which passes it as one argument to the handler program, never through a
// shell. Backends: XdgOpener (xdg-open on the desktop) and RecordingOpener (tests).
#include <string>
#include <string_view>
#include <vector>

namespace lap {

// An http or https URL (scheme in any case) with a host, no spaces or control
// characters, at most 8 KiB long.
bool isWebAddress(std::string_view url);

class SystemOpener {
public:
    virtual ~SystemOpener() = default;
    // False when the address is not a web address or the handler could not be started.
    bool openAddress(const std::string& url);

protected:
    virtual bool launch(const std::string& url) = 0;
};

// Starts `program url` as a child process and returns at once; a detached thread waits
// for the child so it is never left as a zombie.
class XdgOpener : public SystemOpener {
public:
    explicit XdgOpener(std::string program = "xdg-open") : program_(std::move(program)) {}

protected:
    bool launch(const std::string& url) override;

private:
    std::string program_;
};

class RecordingOpener : public SystemOpener {
public:
    std::vector<std::string> opened;  // every address handed to the handler, in order

protected:
    bool launch(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
};

}  // namespace lap
