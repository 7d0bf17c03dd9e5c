#pragma once
// Runs a program as a player's shell would and keeps what it printed and how it ended.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"

extern char** environ;

namespace lap::test {

struct ProgramRun {
    int status = -1;  // the exit status, when it exited
    int signal = 0;   // the signal that ended it, when one did
    std::string out, err;
    // The lines of what it printed on stderr.
    std::vector<std::string> errLines() const {
        std::vector<std::string> lines;
        std::istringstream in(err);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
};

// `env`: variables to set (an empty value removes the variable).
inline ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& env = {},
                             const std::string& cwd = "/") {
    TempDir io;
    std::string outPath = (io.path / "out").string(), errPath = (io.path / "err").string();
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e, key = kv.substr(0, kv.find('='));
        if (!env.count(key)) envStore.push_back(kv);
    }
    for (auto& [k, v] : env)
        if (!v.empty()) envStore.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    ProgramRun run;
    pid_t pid = fork();
    if (pid == 0) {
        // Only calls that are safe between fork and exec.
        int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int in = open("/dev/null", O_RDONLY);
        if (o < 0 || e < 0 || in < 0 || chdir(cwd.c_str()) != 0) _exit(127);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    int wstatus = 0;
    if (pid < 0 || waitpid(pid, &wstatus, 0) != pid) return run;
    if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) run.signal = WTERMSIG(wstatus);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

}  // namespace lap::test
