#pragma once
// The three forms a computed plan is written in. All output is UTF-8.

#include <optional>
#include <string>
#include <vector>

#include "plan/PlanModel.hpp"

namespace zorb::plan {

enum class Format { Text, Csv, Json };

struct PlanDocument {
    PathPlan path;
    CivilDate today;           // the planning date
    std::optional<int> month;  // set for a month plan
    std::vector<ShowerPlan> showers;
};

std::string renderText(const PlanDocument& plan);
std::string renderCsv(const PlanDocument& plan);
std::string renderJson(const PlanDocument& plan);
std::string render(const PlanDocument& plan, Format format);

// One character per hour: " " 0, "░" 1-24, "▒" 25-49, "▓" 50-74, "█" 75-100.
std::string strip(const ShowerPlan& shower);

// The four sentences the prediction screen shows above its chart.
std::vector<std::string> screenSentences(const ShowerPlan& shower, const PathPlan& path);

// "1.44", from the version the pages show.
std::string versionNumber();

std::string jsonString(const std::string& text);
std::string csvField(const std::string& text);

}  // namespace zorb::plan
