// The run's figures (run_figures.h) in two forms: text for a reader
// (--report) and one JSON object for scripts (--report-json).
#pragma once

#include <ostream>

#include <nlohmann/json.hpp>

#include "run_figures.h"

namespace emu {

void writeReport(std::ostream& out, const RunFigures& f);
// The same figures as one JSON object: every key is set in reportJson.
nlohmann::ordered_json reportJson(const RunFigures& f);
void writeReportJson(std::ostream& out, const RunFigures& f);

}  // namespace emu
