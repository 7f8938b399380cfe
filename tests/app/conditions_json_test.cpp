/*
 * Checks that the findings kept per test survive the trip to JSON and back, and that they never
 * change the report text. Both cases start from the same helper record, which holds two findings
 * for gpu and an empty list for ram, so a test without findings has to come back as well.
 */
#include <gtest/gtest.h>

#include "app/report/report.h"
#include "app/record/results_json.h"

namespace tarvok {
namespace {

SavedRecord RecordWithConditions()
{
    SavedRecord record;
    record.results.GpuScore = 900;
    record.results.GpuRenderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    record.cpuName = "Test CPU";
    record.conditions = {
        {"gpu",
         {{"software-renderer", Severity::Warning, "OpenGL zeichnet ohne Grafikkarte, in Software („llvmpipe“)."},
          {"virtual-machine", Severity::Hint, "Der Rechner ist eine virtuelle Maschine."}}},
        {"ram", {}},
    };
    return record;
}

TEST(ConditionsJson, FindingsRoundTripPerTest)
{
    const SavedRecord record = RecordWithConditions();
    const std::string json = ResultsToJson(record);
    EXPECT_NE(json.find("\"Severity\": \"Warnung\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"Kind\": \"virtual-machine\""), std::string::npos) << json;
    const SavedRecord back = ResultsFromJson(json);
    EXPECT_EQ(back.conditions, record.conditions);
    // Writing the reread record again and comparing the whole text also catches losses outside the
    // conditions, which the comparison above does not cover.
    EXPECT_EQ(ResultsToJson(back), json);
}

TEST(ConditionsJson, ARecordWithoutConditionsReadsAsBeforeAndTheReportIgnoresThem)
{
    SavedRecord plain = RecordWithConditions();
    plain.conditions.clear();
    const std::string plainJson = ResultsToJson(plain);
    // The key itself must be missing, not written with an empty list.
    EXPECT_EQ(plainJson.find("Conditions"), std::string::npos);
    EXPECT_TRUE(ResultsFromJson(plainJson).conditions.empty());

    const SavedRecord withConditions = ResultsFromJson(ResultsToJson(RecordWithConditions()));
    EXPECT_EQ(BuildReport(withConditions.results, withConditions.cpuName, ','), BuildReport(plain.results, plain.cpuName, ','));
}

}  // namespace
}  // namespace tarvok
