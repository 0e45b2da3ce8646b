#pragma once

// Prints the usual console table, then for every benchmark named
// "<case>/engine" (or any other variant) its time as a ratio of "<case>/raw".
// Benchmarks report their times; the ratio lines are what a reader compares.
// With repetitions (--benchmark_repetitions=N) the ratio is of the medians,
// which a busy machine disturbs less than a single run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace benchsupport {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.error_occurred)
                continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type != Run::RT_Iteration && !median)
                continue;
            // run_name leaves out the repetition and aggregate suffixes.
            const std::string name = r.run_name.str();
            // "<case>/<variant>[/more]": the variant is the second part.
            const auto slash = name.find('/');
            if (slash == std::string::npos)
                continue;
            std::string variant = name.substr(slash + 1);
            variant = variant.substr(0, variant.find('/'));
            const std::string base = name.substr(0, slash);
            if (median)
                m_medians.insert(base + '/' + variant);
            else if (m_medians.count(base + '/' + variant))
                continue;
            m_times[base][variant] = r.GetAdjustedRealTime();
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
    std::set<std::string> m_medians; // cases whose time is the median of repetitions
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
