// Throughput of reply handling, one datagram per call as the UI thread sees them, beside a floor
// measured in the same run: widening the same bytes into a UTF-16 string, the least that any
// handling of the datagram must do. The table at the end gives each case's CPU time as a multiple
// of its floor's (CPU time, because the machine may be shared while this runs).
#include "discovery/protocol/reply.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct BenchCase {
    const char* name;
    std::string datagram;
};

std::string largestReply() {
    std::string datagram = "Here I am # 12-1.0\nSL ";
    datagram.resize(8192, 'x');
    return datagram;
}

const std::vector<BenchCase>& cases() {
    static const std::vector<BenchCase> all = {
        {"knx", "Here I am # 12-1.0\nKNX 2.3.1\n"},
        {"voice", "Here I am - Kitchen\r\nSL 1.4\r\n"},
        {"probe", "Searching olts\n"},
        {"8192", largestReply()},
    };
    return all;
}

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void handleReplies(benchmark::State& state, const BenchCase& c) {
    const auto datagram = bytesOf(c.datagram);
    for (auto _ : state) {
        auto entry = netlocus::handleReply(datagram, u"192.0.2.15");
        benchmark::DoNotOptimize(entry);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(datagram.size()));
}

void widenBytes(benchmark::State& state, const BenchCase& c) {
    const auto datagram = bytesOf(c.datagram);
    for (auto _ : state) {
        std::u16string text(datagram.begin(), datagram.end());
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(datagram.size()));
}

// Prints the usual console table, then each reply case against the floor of the same bytes.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            m_nanoseconds[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-8s %12s %12s %8s\n", "case", "reply cpu ns", "floor cpu ns", "ratio");
        for (const BenchCase& c : cases()) {
            const double replyTime = m_nanoseconds[std::string("reply/") + c.name];
            const double floorTime = m_nanoseconds[std::string("floor/") + c.name];
            if (replyTime > 0 && floorTime > 0)
                std::printf("%-8s %12.1f %12.1f %8.2f\n", c.name, replyTime, floorTime,
                            replyTime / floorTime);
        }
    }

private:
    std::map<std::string, double> m_nanoseconds;
};

} // namespace

int main(int argc, char** argv) {
    for (const BenchCase& c : cases()) {
        benchmark::RegisterBenchmark((std::string("reply/") + c.name).c_str(), handleReplies, c);
        benchmark::RegisterBenchmark((std::string("floor/") + c.name).c_str(), widenBytes, c);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
