#pragma once
// The prediction engine: pure functions from locators, a shower and a date
// to the path and the hourly reflection profile. Every named value is
// single precision; intermediates within one formula are extended.

#include <array>
#include <string_view>

#include "catalogue/Catalogue.hpp"
#include "catalogue/Dates.hpp"
#include "shell/MathConstants.hpp"

namespace zorb {

struct GeoPosition {
    float longitude = 0;  // degrees, east positive
    float latitude = 0;   // degrees, north positive
};

struct PathGeometry {
    float ownLongitude = 0;      // degrees
    float ownLatitude = 0;       // radians
    float partnerLongitude = 0;  // degrees
    float partnerLatitude = 0;   // radians
    float distance = 0;          // km, rounded to whole km
    float bearing = 0;           // radians, 0 <= bearing < 2 PI
    float elevation = 0;         // degrees, unrounded
    float bearingDegrees = 0;    // whole degrees 0 to 360, display only
    float elevationDegrees = 0;  // whole degrees, display only
};

// The range check of a path's whole km: below the shortest the prediction
// needs the operator's yes, above the longest it is refused.
enum class RangeVerdict { Short, Accepted, TooFar };
inline constexpr int kShortestPath = 500;  // km
inline constexpr int kLongestPath = 2500;  // km
RangeVerdict rangeVerdict(float distance);

struct PredictionDate {
    float day = 0;
    float month = 0;
    float year = 0;
};

// The selected shower's radiant.
struct Radiant {
    float rightAscension = 0;  // degrees
    float declination = 0;     // radians
};

struct SiderealDay {
    float dayNumber = 0;      // 1 for 1 January
    float siderealBase = 0;   // hours
};

struct RadiantPosition {
    float altitude = 0;  // radians
    float azimuth = 0;   // radians, from north through east
};

enum class ProfileDirection : int { NorthEastSouthWest = 1, EastWest = 2, NorthWestSouthEast = 3, NorthSouth = 4, Path = 5 };

// 125 values at index 5 x hour + direction (1 to 125), whole numbers 0 to 100.
struct ReflectionProfile {
    std::array<float, 126> values{};  // index 0 unused

    float at(int index) const { return values.at(static_cast<size_t>(index)); }
    float at(int hour, ProfileDirection k) const { return at(5 * hour + static_cast<int>(k)); }
};

GeoPosition locatorToPosition(std::string_view locator);

PathGeometry computePathGeometry(const GeoPosition& own, const GeoPosition& partner, const MathConstants& k);

PredictionDate choosePredictionDate(const ShowerRecord& shower, const DateText& today);
// Active across the new year with the maximum in the old year: predicted
// for the first maximum on or after the day, not by the end of activity.
bool peaksBeforeNewYear(const ShowerRecord& shower);

Radiant radiantOf(const ShowerRecord& shower, const MathConstants& k);

SiderealDay prepareSiderealDay(const PredictionDate& date, const ConstantTable& constants);

RadiantPosition locateRadiant(float hour, float longitude, float latitude, const Radiant& radiant,
                              const SiderealDay& day, const MathConstants& k);

ReflectionProfile computeReflectionProfile(const PathGeometry& path, const Radiant& radiant,
                                           const PredictionDate& date, const ConstantTable& constants,
                                           const MathConstants& k);

// Steps of the formulas above, on their own for the screens and for checks.
// Great-circle distance in km, not yet rounded to whole km.
float pathDistance(const GeoPosition& own, const GeoPosition& partner, const MathConstants& k);
// Antenna elevation in degrees for an unrounded distance in km.
float pathElevation(float distance, const MathConstants& k);
// The midpoint the path rating looks from: the mean of the two ends, along
// the shorter way round when the path crosses the 180 degree meridian.
struct PathMidpoint {
    float longitude = 0;  // degrees
    float latitude = 0;   // radians
};
PathMidpoint pathMidpoint(const PathGeometry& path);
// Local sidereal time in hours for a whole hour UTC and a longitude in degrees.
float localSiderealTime(float hour, float longitude, const SiderealDay& day);

}  // namespace zorb
