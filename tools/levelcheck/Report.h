#pragma once
// levelcheck report: the figures of every level (the stored solutions' reports and the
// measure files) as a table between the markers of docs/LEVELS.md, and a chart of them over
// all levels in play order (docs/levels_chart.png).
//
// levelcheck sheets: every level's overview at zoom 0, drawn headless by the game, on one
// contact sheet per galaxy (build/contact-sheets/levels_galaxyG.png).

#include <string>

#include "tools/levelcheck/Solve.h"

namespace levelcheck {

struct ReportOptions {
    std::string levelsDoc; // docs/LEVELS.md
    std::string chart;     // docs/levels_chart.png
};

int report(const Paths& paths, const ReportOptions& options);

struct SheetOptions {
    int jobs = 2;
    std::string outDir; // build/contact-sheets
};

int sheets(const Paths& paths, const SheetOptions& options);

} // namespace levelcheck
