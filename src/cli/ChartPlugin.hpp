#pragma once
// The drawing plugin, opened only when a chart is asked for, so that the
// interactive program and the text commands load no drawing library.

#include <string>

#include "chart/ChartAbi.h"
#include "chart/MapAbi.h"

namespace zorb::cli {

// Why the plugin cannot be used (missing, unreadable, of another build).
struct ChartUnavailable {
    std::string message;
};
// Why a drawing failed.
struct ChartFailed {
    std::string message;
};

// Opens the plugin once: beside the program in a build tree, else in the
// installed library folder. Throws ChartUnavailable.
void loadChartPlugin();

// Draws chart (its abi, size and font configuration filled in here) and
// returns the image's bytes. Throws ChartUnavailable or ChartFailed.
std::string drawChart(zorb_chart chart);

// The same for the map's picture, in a plugin of its own (it brings
// netCDF for the coastlines). map.outlineProblem, if given, receives why
// the coastlines are missing, or "".
void loadMapPlugin();
std::string drawMap(zorb_map map);

}  // namespace zorb::cli
