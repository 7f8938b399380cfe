#include <gtest/gtest.h>

#include "app/core/report.h"
#include "app/core/results_json.h"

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
    EXPECT_EQ(ResultsToJson(back), json);
}

TEST(ConditionsJson, ARecordWithoutConditionsReadsAsBeforeAndTheReportIgnoresThem)
{
    SavedRecord plain = RecordWithConditions();
    plain.conditions.clear();
    const std::string plainJson = ResultsToJson(plain);
    EXPECT_EQ(plainJson.find("Conditions"), std::string::npos);
    EXPECT_TRUE(ResultsFromJson(plainJson).conditions.empty());

    const SavedRecord withConditions = ResultsFromJson(ResultsToJson(RecordWithConditions()));
    EXPECT_EQ(BuildReport(withConditions.results, withConditions.cpuName, ','), BuildReport(plain.results, plain.cpuName, ','));
}

TEST(ConditionsJson, MalformedConditionsAreRefusedNamingTheField)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        {R"({"Conditions": []})", "Conditions"},
        {R"({"Conditions": {"gpu": {}}})", "Conditions.gpu"},
        {R"({"Conditions": {"gpu": [5]}})", "Conditions.gpu[0]"},
        {R"({"Conditions": {"gpu": [{"Kind": "x", "Severity": "Panik", "Text": "t"}]}})", "Conditions.gpu[0].Severity"},
        {R"({"Conditions": {"ram": [{"Kind": "x", "Severity": "Hinweis"}]}})", "Conditions.ram[0].Text"},
    };
    for (const auto& [json, field] : cases) {
        SCOPED_TRACE(json);
        try {
            ResultsFromJson(json);
            ADD_FAILURE() << "accepted";
        } catch (const RecordFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(field), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace tarvok
