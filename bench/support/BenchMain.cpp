// The benchmarks' main: the library's, but a benchmark that could not run (it reported an error, as
// one whose set-up fails does) or a filter that matches none ends the process with status 1, where the
// library reports it and exits 0.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The display reporter the flags ask for, noting the runs that ended in an error.
class FailedRunsReporter : public benchmark::BenchmarkReporter
{
public:
    explicit FailedRunsReporter(benchmark::BenchmarkReporter* display) : m_Display(display) {}

    bool ReportContext(const Context& context) override
    {
        m_Display->SetOutputStream(&GetOutputStream());
        m_Display->SetErrorStream(&GetErrorStream());
        return m_Display->ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.error_occurred)
                m_Failed.push_back(run.benchmark_name() + ": " + run.error_message);
        m_Display->ReportRuns(runs);
    }
    void Finalize() override { m_Display->Finalize(); }

    const std::vector<std::string>& Failed() const { return m_Failed; }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> m_Display;
    std::vector<std::string> m_Failed;
};
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    FailedRunsReporter reporter(benchmark::CreateDefaultDisplayReporter());
    const size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const std::string& failed : reporter.Failed())
        fprintf(stderr, "could not run %s\n", failed.c_str());
    if (ran == 0)
        fprintf(stderr, "no benchmark matches the filter \"%s\"\n", benchmark::GetBenchmarkFilter().c_str());
    return ran == 0 || !reporter.Failed().empty() ? 1 : 0;
}
