/*
 * Puts the thread-scaling test into German text: a full report of lines for one run, and two
 * comparison rows for a pair of runs. Both share the helpers that format a control group's quota
 * with the caller's decimal separator. The report goes from the machine through the table to the
 * points and the steps held up, leaving out lines that have nothing to say. An unmeasured test
 * gives an empty report, or kNotMeasured on its side of a comparison.
 */
#include "app/compare/cores_text.h"

#include <cstdio>

#include <algorithm>

#include "common/amount_text.h"
#include "common/column_text.h"
#include "cpu/cores_figures.h"

namespace tarvok {
namespace {

std::string Fixed(double value, int decimals, char decimalSeparator)
{
    char text[48];
    // Prints with a point and swaps it afterwards, so 12.5 with one decimal and ',' becomes 12,5;
    // output past 47 characters is cut.
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string result = text;
    for (char& c : result) {
        if (c == '.') c = decimalSeparator;
    }
    return result;
}

// Padded by characters, not bytes: "–", "µ" and umlauts are more than one byte each.
std::string RightAligned(const std::string& text, std::size_t width) { return ColumnText(text, width, true); }

std::string LeftAligned(const std::string& text, std::size_t width) { return ColumnText(text, width, false); }

// What a step's row adds: the quota's hold, and "gestört" where other programs kept the threads
// waiting beyond it.
std::string StepMark(const CoreStepFigures& step, char decimalSeparator)
{
    std::string mark;
    if (step.throttledShare >= kDisturbedWaitShare) {
        mark += "  vom Kontingent gebremst: " + Fixed(step.throttledShare * 100, 0, decimalSeparator) + " % der Zeit";
    }
    // Waiting that the quota explains is taken off first: a wait of 0.30 with 0.25 throttled
    // leaves 0.05 to other programs. A negative throttled share counts as 0, or subtracting it
    // would enlarge the wait.
    if (step.disturbed && step.waitShare - std::max(0.0, step.throttledShare) >= kDisturbedWaitShare) mark += "  gestört";
    return mark;
}

std::string ThreadList(const std::vector<int>& counts)
{
    std::string list;
    // The separator goes before every count but the first: 1, 2, 4.
    for (const int count : counts) list += (list.empty() ? "" : ", ") + std::to_string(count);
    return list;
}

}  // namespace

std::string QuotaLimitText(const CoreScaling& scaling, char decimalSeparator)
{
    if (scaling.quotaProcessors <= 0) return {};
    return "begrenzt auf " + ProcessorsText(scaling.quotaProcessors, decimalSeparator);
}

std::string QuotaMark(const CoreScaling& scaling, char decimalSeparator)
{
    const std::string limit = QuotaLimitText(scaling, decimalSeparator);
    // No quota must give an empty string, not empty brackets, since CompareCores appends this to
    // each measured figure without asking.
    return limit.empty() ? limit : " (" + limit + ")";
}

std::vector<ComparedScore> CompareCores(const BenchResults& a, const BenchResults& b, char decimalSeparator)
{
    if (!a.Cores.measured && !b.Cores.measured) return {};
    std::vector<ComparedScore> rows;
    const auto row = [&](const char* name, bool total, std::uint32_t CoreScaling::*figure) {
        ComparedScore compared;
        compared.name = name;
        compared.groupTotal = total;
        // An unmeasured side leaves its optional empty, which later keeps the change and the
        // percentage at a dash.
        if (a.Cores.measured) compared.a = a.Cores.*figure;
        if (b.Cores.measured) compared.b = b.Cores.*figure;
        compared.aText = a.Cores.measured ? ScoreText(compared.a) + QuotaMark(a.Cores, decimalSeparator) : kNotMeasured;
        compared.bText = b.Cores.measured ? ScoreText(compared.b) + QuotaMark(b.Cores, decimalSeparator) : kNotMeasured;
        compared.changeText = "-";
        compared.percentText = "-";
        if (compared.a && compared.b) {
            // Converted before subtracting, as the unsigned scores would wrap on a loss: 1000
            // against 900 gives a change of -100, which is -10 %.
            compared.change = static_cast<double>(*compared.b) - static_cast<double>(*compared.a);
            compared.changeText = DecimalText(*compared.change, 0, decimalSeparator, true);
            if (*compared.a != 0) compared.percentText = PercentText(100 * *compared.change / *compared.a, decimalSeparator);
        }
        rows.push_back(std::move(compared));
    };
    // Only the first row is marked as a total; the single-thread figure stands below it as a plain
    // row.
    row("Mehrkern-Punkte", true, &CoreScaling::multiCorePoints);
    row("Einzel-Thread-Punkte (Mehrkern)", false, &CoreScaling::singleThreadPoints);
    return rows;
}

const char* CoreModelName(CoreModel model) { return model == CoreModel::Copies ? "Kopien" : "Geteilt"; }

std::vector<std::string> CoresLines(const CoreScaling& scaling, char decimalSeparator)
{
    if (!scaling.measured) return {};
    std::vector<std::string> lines;
    lines.push_back("Mehrkern-Test: " + std::to_string(scaling.processors) + (scaling.processors == 1 ? " Prozessor" : " Prozessoren") +
                    " (" + std::to_string(scaling.cores) + (scaling.cores == 1 ? " Kern" : " Kerne") +
                    (scaling.threadCounts.size() == 1 ? "), ein Schritt mit 1 Thread"
                                                      : "), Schritte mit " + ThreadList(scaling.threadCounts) + " Threads") +
                    (scaling.quotaProcessors > 0 ? ", " + QuotaLimitText(scaling, decimalSeparator) + " (Kontingent der Kontrollgruppe)" : ""));
    if (scaling.processors == 1) {
        lines.push_back("Das Programm darf nur einen Prozessor benutzen: es gibt nur den Schritt mit einem Thread.");
    }
    // These widths, 98 characters together, must match those of the rows below or the columns
    // drift apart.
    lines.push_back(LeftAligned("Workload", 20) + LeftAligned("Modell", 9) + RightAligned("Threads", 7) + RightAligned("Einheiten/s", 13) +
                    RightAligned("Speed-up", 10) + RightAligned("Effizienz", 11) + RightAligned("Warten", 8) + RightAligned("Referenz µs", 20));
    for (const CoreCurve& curve : scaling.curves) {
        for (const CoreStepFigures& step : curve.steps) {
            // A negative share prints as a dash, which keeps it apart from a real wait of 0 %.
            const std::string wait = step.waitShare < 0 ? "–" : Fixed(step.waitShare * 100, 0, decimalSeparator) + " %";
            const std::string reference = step.referenceBeforeUs > 0 ? Fixed(step.referenceBeforeUs, 0, decimalSeparator) + " / " +
                                                                           Fixed(step.referenceAfterUs, 0, decimalSeparator)
                                                                     : "–";
            // Rates below 10 get three decimals, since one would hide differences between slow
            // steps: 2.345 stays 2,345 while larger rates show one decimal. The mark comes after
            // the last column, so its varying length shifts nothing.
            lines.push_back(LeftAligned(curve.workload, 20) + LeftAligned(CoreModelName(curve.model), 9) +
                            RightAligned(std::to_string(step.threads), 7) + RightAligned(Fixed(step.unitsPerSecond, step.unitsPerSecond < 10 ? 3 : 1, decimalSeparator), 13) +
                            RightAligned(Fixed(step.speedUp, 2, decimalSeparator), 10) +
                            RightAligned(Fixed(step.efficiency * 100, 0, decimalSeparator) + " %", 11) + RightAligned(wait, 8) +
                            RightAligned(reference, 20) + StepMark(step, decimalSeparator));
        }
    }
    // Only a positive thread count yields the line; 0 drops it, as with the second threads below.
    if (scaling.slowerCoresFrom > 0) {
        lines.push_back("Ab " + std::to_string(scaling.slowerCoresFrom) + " Threads laufen Threads auf den langsameren Kernen.");
    }
    if (scaling.secondThreadsFrom > 0) {
        lines.push_back("Ab " + std::to_string(scaling.secondThreadsFrom) + " Threads laufen Threads als zweite Threads eines Kerns.");
    }
    lines.push_back("Einzel-Thread-Punkte: " + std::to_string(scaling.singleThreadPoints) +
                    ", Mehrkern-Punkte: " + std::to_string(scaling.multiCorePoints) +
                    ", Verhältnis Mehrkern/Einzel: " + Fixed(scaling.multiToSingle, 2, decimalSeparator));
    if (!scaling.disturbedSteps.empty()) {
        const bool one = scaling.disturbedSteps.size() == 1;
        lines.push_back(std::string("Gestört: ") + (one ? "Beim Schritt mit " : "Bei den Schritten mit ") +
                        ThreadList(scaling.disturbedSteps) + " Threads warteten die Threads auf einen Prozessor (andere Programme); " +
                        (one ? "dieser Schritt zeigt" : "diese Schritte zeigen") + " weniger, als der Prozessor kann.");
    }
    // Listed apart from the disturbed steps because the reading differs: here the figures show the
    // quota's limit, not the load of other programs. The two lists are independent, so a step may
    // be named in both.
    if (!scaling.throttledSteps.empty()) {
        const bool one = scaling.throttledSteps.size() == 1;
        lines.push_back(std::string("Vom Kontingent gebremst: ") + (one ? "Beim Schritt mit " : "Bei den Schritten mit ") +
                        ThreadList(scaling.throttledSteps) + " Threads hielt das Kontingent der Kontrollgruppe die Threads zurück; " +
                        (one ? "dieser Schritt zeigt" : "diese Schritte zeigen") + " das Kontingent, nicht den Prozessor.");
    }
    return lines;
}

}  // namespace tarvok
