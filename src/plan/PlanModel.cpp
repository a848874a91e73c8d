#include "plan/PlanModel.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "catalogue/Dates.hpp"
#include "shell/Numbers.hpp"

namespace zorb::plan {

namespace {

std::chrono::sys_days daysOf(const CivilDate& date) {
    using namespace std::chrono;
    // Well defined also for a day past the month's end (it runs on into the
    // next month), which keeps a surprising catalogue date harmless.
    return sys_days{year{date.year} / month{static_cast<unsigned>(date.month)} / 1} +
           days{date.day - 1};
}

CivilDate civilOf(std::chrono::sys_days days) {
    const std::chrono::year_month_day ymd{days};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

int whole(float value) { return static_cast<int>(std::floor(value + 0.5f)); }

}  // namespace

bool isValidDate(const CivilDate& date) {
    using namespace std::chrono;
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) return false;
    return year_month_day{year{date.year}, month{static_cast<unsigned>(date.month)},
                          day{static_cast<unsigned>(date.day)}}
        .ok();
}

std::string isoDate(const CivilDate& date) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
    return buffer;
}

std::string dateText(const CivilDate& date) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", date.month, date.day, date.year);
    return buffer;
}

LocalTime localTimeOf(const CivilDate& utcDate, int hour) {
    using namespace std::chrono;
    const sys_seconds instant = daysOf(utcDate) + hours{hour};
    const std::time_t t = static_cast<std::time_t>(instant.time_since_epoch().count());
    std::tm local{};
    LocalTime result;
    if (!localtime_r(&t, &local)) {
        // Outside what the C library can convert: say UTC rather than guess.
        result.date = civilOf(floor<days>(instant));
        result.hour = hour % 24;
        result.zone = "UTC";
        result.offset = "+00:00";
        return result;
    }
    result.date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    result.hour = local.tm_hour;
    result.minute = local.tm_min;
    char zone[64];
    result.zone = std::strftime(zone, sizeof zone, "%Z", &local) ? zone : "";
    // The offset from the wall clock itself, so no library extension is needed.
    const sys_seconds wall = daysOf(result.date) + hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec};
    const long offset = static_cast<long>((wall - instant).count()) / 60;
    const long magnitude = offset < 0 ? -offset : offset;
    char text[32];
    std::snprintf(text, sizeof text, "%c%02ld:%02ld", offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    result.offset = text;
    return result;
}

Engine loadEngine() {
    Engine engine;
    engine.constants = computeMathConstants();
    loadBuiltInTables(engine.catalogue, engine.table);
    return engine;
}

PathPlan planPath(const Engine& engine, const std::string& own, const std::string& partner) {
    PathPlan path;
    path.own = own;
    path.partner = partner;
    path.geometry = computePathGeometry(locatorToPosition(own), locatorToPosition(partner), engine.constants);
    const int distance = whole(path.geometry.distance);
    path.verdict = distance < kShortestPath  ? RangeVerdict::Short
                   : distance > kLongestPath ? RangeVerdict::TooFar
                                             : RangeVerdict::Accepted;
    for (int limit : {kShortestPath, kLongestPath})
        if (std::abs(distance - limit) <= kNearLimit) path.nearLimit = limit;
    return path;
}

int listPage(double rate) {
    if (rate >= 10) return 1;
    if (rate >= 5) return 2;
    return 3;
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
        for (int d = 0; d < kDirections; ++d) row.values[static_cast<size_t>(d)] = whole(profile.at(5 * h + d + 1));
        const float hour = static_cast<float>(h);
        const RadiantPosition atOwn = locateRadiant(hour, g.ownLongitude, g.ownLatitude, radiant, day, k);
        const RadiantPosition atMid = locateRadiant(hour, mid.longitude, mid.latitude, radiant, day, k);
        row.radiantUpAtMidpointOnly = atMid.altitude > 0 && atOwn.altitude <= 0;
        const int pathValue = row.values[kDirections - 1];
        if (pathValue > plan.bestValue) {
            plan.bestValue = pathValue;
            plan.bestHour = h;
        }
        plan.hours.push_back(row);
    }
    return plan;
}

std::vector<MonthEntry> showersOfMonth(const ShowerCatalogue& catalogue, int month) {
    std::vector<MonthEntry> entries;
    for (int page = 1; page <= 3; ++page) {
        int onPage = 0;
        for (int position = 1; position <= kShowerCount; ++position) {
            const ShowerRecord& r = catalogue.at(position);
            const bool listed = r.startMonth() == month || r.endMonth() == month || r.peakMonth() == month;
            if (!listed || listPage(r.rate()) != page) continue;
            ++onPage;
            entries.push_back({position, page, onPage <= 16});
        }
    }
    return entries;
}

}  // namespace zorb::plan
