#pragma once

// Prints the usual console table, then for every benchmark named
// "<case>/engine" (or any other variant) its time as a ratio of "<case>/raw".
// Benchmarks report their times; the ratio lines are what a reader compares.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace benchsupport {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            const std::string name = r.benchmark_name();
            // "<case>/<variant>[/more]": the variant is the second part.
            const auto slash = name.find('/');
            if (slash == std::string::npos)
                continue;
            std::string variant = name.substr(slash + 1);
            variant = variant.substr(0, variant.find('/'));
            m_times[name.substr(0, slash)][variant] = r.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nRatios against raw (lower is better):\n");
        for (const auto &[base, variants] : m_times) {
            const auto raw = variants.find("raw");
            if (raw == variants.end() || raw->second <= 0)
                continue;
            for (const auto &[variant, time] : variants) {
                if (variant == "raw")
                    continue;
                std::printf("  %-40s %-10s %.2fx\n", base.c_str(), variant.c_str(), time / raw->second);
            }
        }
        // Where a case also ran against raw SQLite with its default settings.
        bool header = false;
        for (const auto &[base, variants] : m_times) {
            const auto raw = variants.find("rawdefault");
            if (raw == variants.end() || raw->second <= 0)
                continue;
            if (!header)
                std::printf("\nRatios against raw with SQLite's default settings (lower is better):\n");
            header = true;
            for (const auto &[variant, time] : variants)
                if (variant != "rawdefault")
                    std::printf("  %-40s %-10s %.2fx\n", base.c_str(), variant.c_str(), time / raw->second);
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> m_times;
};

inline int runWithRatios(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace benchsupport
