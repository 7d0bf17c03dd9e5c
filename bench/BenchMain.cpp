// The benchmarks' own main: the usual console output, and with --csv FILE one row per
// figure (benchmark, figure, value, unit), so every benchmark may carry its own counters
// and a change's cost shows as changed rows in a diff of that file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

class ConsoleAndCsv : public benchmark::ConsoleReporter {
public:
    explicit ConsoleAndCsv(std::FILE* csv)
        : ConsoleReporter(isatty(1) ? OO_ColorTabular : OO_Tabular), csv_(csv) {}
    bool ReportContext(const Context& context) override {
        if (csv_) std::fputs("benchmark,figure,value,unit\n", csv_);
        return ConsoleReporter::ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        if (!csv_) return;
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            std::string name = r.benchmark_name();
            const char* unit = benchmark::GetTimeUnitString(r.time_unit);
            row(name, "real_time", r.GetAdjustedRealTime(), unit);
            row(name, "cpu_time", r.GetAdjustedCPUTime(), unit);
            for (const auto& [key, counter] : r.counters) row(name, key, counter.value, "");
        }
        std::fflush(csv_);
    }

private:
    void row(const std::string& name, const std::string& figure, double value, const char* unit) {
        // Names hold no commas or quotes; quoted anyway, as CSV readers expect.
        std::fprintf(csv_, "\"%s\",%s,%.6g,%s\n", name.c_str(), figure.c_str(), value, unit);
    }
    std::FILE* csv_;
};

}  // namespace

int main(int argc, char** argv) {
    std::string csvPath;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--csv") == 0 && i + 1 < argc) {
            csvPath = argv[++i];
            continue;
        }
        args.push_back(argv[i]);
    }
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    std::FILE* csv = nullptr;
    if (!csvPath.empty() && !(csv = std::fopen(csvPath.c_str(), "w"))) {
        std::fprintf(stderr, "cannot write %s\n", csvPath.c_str());
        return 1;
    }
    ConsoleAndCsv reporter(csv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (csv) std::fclose(csv);
    return 0;
}
