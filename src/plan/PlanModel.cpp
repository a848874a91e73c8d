/*
 * Works out the figures behind a plan. planPath turns two locators into the path's geometry, its
 * range verdict and a note when it lies near a limit. planShower takes that path and fills in one
 * shower's prediction date and 25 hourly rows, noting the best hour as it goes. Both take what
 * they need from the engine tables passed in and return plain values for the renderers.
 */
#include "plan/PlanModel.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "catalogue/Dates.hpp"
#include "shell/Numbers.hpp"

namespace zorb::plan {

namespace {

int whole(float value) { return static_cast<int>(std::floor(value + 0.5f)); }

}  // namespace

PathPlan planPath(const Engine& engine, const std::string& own, const std::string& partner) {
    PathPlan path;
    path.own = own;
    path.partner = partner;
    path.geometry = computePathGeometry(locatorToPosition(own), locatorToPosition(partner), engine.constants);
    const int distance = whole(path.geometry.distance);
    path.verdict = rangeVerdict(path.geometry.distance);
    // The rounded distance is compared here, while the verdict takes the exact one: 10.4 km above
    // a limit rounds to 10 and still counts as near.
    for (int limit : {kShortestPath, kLongestPath})
        if (std::abs(distance - limit) <= kNearLimit) path.nearLimit = limit;
    return path;
}

ShowerPlan planShower(const Engine& engine, const PathPlan& path, int position, const CivilDate& today) {
    const MathConstants& k = engine.constants;
    ShowerPlan plan;
    plan.position = position;
    plan.record = engine.catalogue.at(position);
    plan.page = listPage(plan.record.rate());
    plan.fromEndDate = plan.record.peak() == 0;

    const PredictionDate date = choosePredictionDate(plan.record, dateText(today));
    plan.date = {static_cast<int>(date.year), static_cast<int>(date.month), static_cast<int>(date.day)};
    plan.nextYear = plan.date.year != today.year;

    const Radiant radiant = radiantOf(plan.record, k);
    const ReflectionProfile profile = computeReflectionProfile(path.geometry, radiant, date, engine.table, k);
    const SiderealDay day = prepareSiderealDay(date, engine.table);
    const PathGeometry& g = path.geometry;
    // The midpoint as the profile takes it, also for paths across 180 degrees.
    const PathMidpoint mid = pathMidpoint(g);

    for (int h = 0; h < kHours; ++h) {
        HourRow row;
        row.hour = h;
        row.utcDate = civilOf(daysOf(plan.date) + std::chrono::days{h / 24});
        row.local = localTimeOf(plan.date, h);
        // The profile is read from index 1, five values per hour: hour 0 takes 1 to 5, hour 24
        // takes 121 to 125.
        for (int d = 0; d < kDirections; ++d) row.values[static_cast<size_t>(d)] = whole(profile.at(5 * h + d + 1));
        const float hour = static_cast<float>(h);
        const RadiantPosition atOwn = locateRadiant(hour, g.ownLongitude, g.ownLatitude, radiant, day, k);
        const RadiantPosition atMid = locateRadiant(hour, mid.longitude, mid.latitude, radiant, day, k);
        row.radiantUpAtMidpointOnly = atMid.altitude > 0 && atOwn.altitude <= 0;
        const int pathValue = row.values[kDirections - 1];
        // Strictly greater, so the earliest of equal hours wins, and a path that is 0 all day
        // leaves bestHour at -1.
        if (pathValue > plan.bestValue) {
            plan.bestValue = pathValue;
            plan.bestHour = h;
        }
        plan.hours.push_back(row);
    }
    return plan;
}

}  // namespace zorb::plan
