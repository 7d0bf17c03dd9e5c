// The game as a player's machine runs it: a whole process, from its start to its exit,
// timed from outside. Each run is a fresh `lapline` with a fresh data folder; the figures
// are medians over the runs, with the processor time and the peak memory the kernel
// accounted to the child. The kernel counts the size of this process at the fork into
// the child's peak, so these run before every other benchmark (see CMakeLists.txt).
//   - a headless race, start scene to result panel, on one core: simulated seconds per
//     wall second and per processor second. The records live in memory (/dev/shm where
//     there is one): a race saves its records six times, each save waits for the disk
//     (four syncs, 3-4 ms each on a virtual disk), and that is the disk's figure, not the
//     game's; BM_ProcessWholeRaceOnDisk keeps them on disk;
//   - a headless start to the first race frame, with the records file a previous run
//     left (a player's usual start: nothing is written);
//   - a race in a window (needs an X server: run under xvfb-run), from the game's own
//     report: its first frame and its frame times swap to swap, per quality level;
//   - the main menu's START RACE to the race in a window, from the game's own report: to
//     the race scene's first frame, and to its first frame without the opening cover.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct ProcessRun {
    bool ok = false;
    double wallS = 0, cpuS = 0, peakMb = 0;
};

// Runs the game with `args`; on one processor (the first this benchmark may use) if asked.
ProcessRun runGame(const std::vector<std::string>& args, bool oneCore) {
    std::vector<char*> argv;
    std::string exe = LAPLINE_GAME_BINARY;
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ProcessRun r;
    auto t0 = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (oneCore) {
            cpu_set_t mine;
            CPU_ZERO(&mine);
            if (sched_getaffinity(0, sizeof mine, &mine) == 0)
                for (int c = 0; c < CPU_SETSIZE; ++c)
                    if (CPU_ISSET(c, &mine)) {
                        cpu_set_t one;
                        CPU_ZERO(&one);
                        CPU_SET(c, &one);
                        sched_setaffinity(0, sizeof one, &one);
                        break;
                    }
        }
        // What the game says goes nowhere: only the report is read.
        FILE* null = std::fopen("/dev/null", "w");
        if (null) {
            dup2(fileno(null), 1);
            dup2(fileno(null), 2);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0) return r;
    int status = 0;
    rusage u{};
    if (wait4(pid, &status, 0, &u) != pid) return r;
    r.wallS = std::chrono::duration<double>(Clock::now() - t0).count();
    r.cpuS = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
             double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    r.peakMb = double(u.ru_maxrss) / 1024.0;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct TempFolder {
    fs::path path;
    explicit TempFolder(bool inMemory = true) {
        std::error_code ec;
        std::string base = inMemory && fs::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
        std::string tmpl = base + "/lapline-process-bench-XXXXXX";
        path = mkdtemp(tmpl.data());
        std::ofstream(path / "config");  // an empty settings file: the defaults
    }
    std::string config() const { return (path / "config").string(); }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

nlohmann::json readReport(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

// Medians of what every run measured, as counters.
struct Figures {
    std::vector<double> wall, cpu, peak;
    void add(const ProcessRun& r) {
        wall.push_back(r.wallS);
        cpu.push_back(r.cpuS);
        peak.push_back(r.peakMb);
    }
    void report(benchmark::State& state) const {
        state.counters["wall_s"] = median(wall);
        state.counters["cpu_s"] = median(cpu);
        state.counters["peak_MB"] = median(peak);
    }
};

std::vector<std::string> raceArgs(int circuit, const TempFolder& data) {
    return {"--headless",
            "--circuit",
            std::to_string(circuit),
            "--car",
            "1",
            "--autopilot",
            "--seed",
            "7",
            "--data-dir",
            data.path.string(),
            "--config",
            data.config(),
            "--log-level",
            "error"};
}

// A whole three-lap race, process start to exit.
void wholeRace(benchmark::State& state, bool inMemory) {
    int circuit = int(state.range(0));
    Figures f;
    std::vector<double> simulated;
    for (auto _ : state) {
        TempFolder data(inMemory);
        std::vector<std::string> args = raceArgs(circuit, data);
        fs::path report = data.path / "report.json";
        args.insert(args.end(), {"--until", "finish", "--report", report.string()});
        ProcessRun r = runGame(args, true);
        nlohmann::json j = readReport(report);
        if (!r.ok || !j.is_object() || !j.contains("simulatedSeconds")) {
            state.SkipWithError("the race did not finish");
            return;
        }
        f.add(r);
        simulated.push_back(j["simulatedSeconds"].get<double>());
        state.SetIterationTime(r.wallS);
    }
    f.report(state);
    double sim = median(simulated);
    state.counters["simulated_s"] = sim;
    state.counters["sim_to_wall"] = sim / median(f.wall);
    state.counters["sim_to_cpu"] = sim / median(f.cpu);
}
void BM_ProcessWholeRace(benchmark::State& state) {
    wholeRace(state, true);
}
void BM_ProcessWholeRaceOnDisk(benchmark::State& state) {
    wholeRace(state, false);
}
BENCHMARK(BM_ProcessWholeRace)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessWholeRaceOnDisk)
    ->Arg(3)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Start to the first frame of a race, headless: everything a race builds before it runs.
void BM_ProcessFirstFrame(benchmark::State& state) {
    int circuit = int(state.range(0));
    Figures f;
    TempFolder data(false);
    std::vector<std::string> args = raceArgs(circuit, data);
    args.insert(args.end(), {"--frames", "1"});
    if (!runGame(args, true).ok) {  // makes the records file
        state.SkipWithError("the game did not start");
        return;
    }
    for (auto _ : state) {
        ProcessRun r = runGame(args, true);
        if (!r.ok) {
            state.SkipWithError("the game did not start");
            return;
        }
        f.add(r);
        state.SetIterationTime(r.wallS);
    }
    f.report(state);
}
BENCHMARK(BM_ProcessFirstFrame)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A race on the second circuit in a window, 400 frames at a quality level (0 MEDIUM,
// 1 HIGHT, 2 ULTRA), on every processor this benchmark may use. The time is the median
// frame; the game's own report gives the rest.
void BM_ProcessWindowedRace(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X server (run under xvfb-run)");
        return;
    }
    int level = int(state.range(0));
    Figures f;
    std::vector<double> first, med, p99, worst;
    for (auto _ : state) {
        TempFolder data;
        fs::path report = data.path / "report.json";
        std::vector<std::string> args = {"--circuit",
                                         "3",
                                         "--car",
                                         "1",
                                         "--autopilot",
                                         "--seed",
                                         "7",
                                         "--quality",
                                         std::to_string(level),
                                         "--no-vsync",
                                         "--frames",
                                         "400",
                                         "--data-dir",
                                         data.path.string(),
                                         "--config",
                                         data.config(),
                                         "--log-level",
                                         "error",
                                         "--report",
                                         report.string()};
        ProcessRun r = runGame(args, false);
        nlohmann::json j = readReport(report);
        if (!r.ok || !j.is_object() || !j.contains("frameMs")) {
            state.SkipWithError("the windowed race did not run");
            return;
        }
        f.add(r);
        first.push_back(j["firstFrameMs"].get<double>());
        med.push_back(j["frameMs"]["median"].get<double>());
        p99.push_back(j["frameMs"]["p99"].get<double>());
        worst.push_back(j["frameMs"]["max"].get<double>());
        state.SetIterationTime(med.back() / 1000.0);
    }
    f.report(state);
    state.counters["first_frame_ms"] = median(first);
    state.counters["frame_median_ms"] = median(med);
    state.counters["frame_p99_ms"] = median(p99);
    state.counters["frame_max_ms"] = median(worst);
    state.counters["fps_median"] = 1000.0 / std::max(median(med), 1e-6);
}
BENCHMARK(BM_ProcessWindowedRace)
    ->DenseRange(0, 2)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// START RACE in the main menu to the race on the first circuit, in a window, pressed by a
// menu script, at a quality level (0 MEDIUM, 2 ULTRA). The time is the median way to the
// race scene's first frame.
void BM_ProcessStartRaceToRace(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X server (run under xvfb-run)");
        return;
    }
    int level = int(state.range(0));
    Figures f;
    std::vector<double> toRace, toUncovered;
    for (auto _ : state) {
        TempFolder data;
        fs::path report = data.path / "report.json";
        fs::path flow = data.path / "start-race.flow";
        std::ofstream(flow) << "until visible StartButton 10\nwait 1.2\npress StartButton\n"
                               "until scene MainMenu 10\nwait 1.2\npress PlayButton\nwait 0.3\n"
                               "press CarContinue\nwait 0.3\npress StartButton\n"
                               "until scene Race_01 20\nwait 0.5\n";
        std::vector<std::string> args = {
            "--flow",           flow.string(),  "--quality",   std::to_string(level), "--data-dir",
            data.path.string(), "--config",     data.config(), "--log-level",         "error",
            "--report",         report.string()};
        ProcessRun r = runGame(args, false);
        nlohmann::json j = readReport(report);
        if (!r.ok || !j.is_object() || !j.contains("startRaceToUncoveredRaceMs")) {
            state.SkipWithError("the way from the menu to the race did not run");
            return;
        }
        f.add(r);
        toRace.push_back(j["startRaceToRaceMs"].get<double>());
        toUncovered.push_back(j["startRaceToUncoveredRaceMs"].get<double>());
        state.SetIterationTime(toRace.back() / 1000.0);
    }
    f.report(state);
    state.counters["to_race_ms"] = median(toRace);
    state.counters["to_uncovered_race_ms"] = median(toUncovered);
}
BENCHMARK(BM_ProcessStartRaceToRace)
    ->Arg(0)
    ->Arg(2)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
