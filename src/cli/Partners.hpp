#pragma once
// The operator's list of regular partners for `zorb map --partners FILE`.
//
// One partner a line: callsign and locator (or LAT,LON) separated by
// blanks, or a CSV line with those two columns (LAT,LON quoted, or as two
// columns of its own). A CSV header "callsign,locator" is allowed; "#"
// starts a comment, to the end of the line; blank lines are skipped.
// A callsign given again with the same place counts once; with another
// place each is a partner of its own (a station that also works portable).

#include <istream>
#include <string>
#include <vector>

#include "cli/ForecastModel.hpp"

namespace zorb::cli {

inline constexpr int kMaxPartnerLines = 10000;
inline constexpr std::size_t kMaxPartnerLineLength = 200;

struct Partner {
    std::string callsign;  // upper case
    Place place;
    int line = 0;          // in the file, from 1
};

// Reads the list; refuses (UsageError) the first malformed line with its
// number and its text escaped, a list longer than kMaxPartnerLines lines,
// and a list without partners. name is the file as the operator gave it.
std::vector<Partner> readPartners(std::istream& in, const std::string& name, double minElevationDeg);
std::vector<Partner> readPartnersFile(const std::string& path, double minElevationDeg);

}  // namespace zorb::cli
