#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/bench_results.h"
#include "common/options.h"
#include "conditions/conditions_check.h"
#include "conditions/finding.h"

namespace tarvok {

// The check of the measuring conditions as the front ends run it just before a test; an empty
// function checks nothing.
using ConditionCheck = std::function<std::vector<Finding>(const ConditionRequest&)>;

// What the check looks at for the test of that name ("cpu", "gpu", "ram", "disk"): the renderer
// before the graphics test, the volume before the disk test, the RAM test's buffers (against the
// processor's caches) and the block of its stability part when its box is ticked.
ConditionRequest ConditionRequestFor(std::string_view test, const BenchResults& results, const Options& options);

// The check over the kernel's own files, one for the whole program.
ConditionCheck KernelConditionCheck();

// The test's caption as its start button reads ("Prozessor", "Grafikkarte", "RAM", "Festplatte");
// the name itself for any other.
std::string TestCaption(std::string_view test);

// Every finding of a record, in the order the tests run, a line each: "RAM: Warnung: ...".
std::vector<std::string> ConditionLines(const ConditionsByTest& conditions);

// "Messbedingungen vor dem Test "RAM":" and a line per finding; empty without findings.
std::string ConditionsText(const std::string& testCaption, const std::vector<Finding>& findings);

}  // namespace tarvok
