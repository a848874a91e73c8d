// Time scales, the Sun's J2000 longitude and the Earth's orientation, all
// through ERFA (the IAU SOFA routines), so that no series is hand-written.
#include "forecast/Time.hpp"

#include "forecast/Assumptions.hpp"
#include "forecast/Constants.hpp"

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace zorb::forecast {

namespace {

constexpr double kMinutesPerDay = 1440.0;
constexpr double kSecondsPerDay = 86400.0;
// TT - TAI, exactly (IAU 1991 Recommendation IV).
constexpr double kTtMinusTaiSeconds = 32.184;
constexpr double kMeanSolarRateDegPerDay = constant::kSunMeanMotionDegPerDay;
constexpr double kTropicalYearDays = 365.2422;

// Instant with jd1 at the preceding midnight (.5) and jd2 in [0, 1).
Instant normalised(double jd1, double jd2) {
    const double whole = std::floor(jd1 - 0.5) + 0.5;
    jd2 += jd1 - whole;
    const double carry = std::floor(jd2);
    return {whole + carry, jd2 - carry};
}

using constant::wrap180Deg;

// UT1 of a UTC instant: UT1 - UTC is taken as 0 (assumption::kUt1MinusUtcSeconds).
void ut1Of(Instant t, double ut1[2]) {
    ut1[0] = t.jd1;
    ut1[1] = t.jd2 + assumption::kUt1MinusUtcSeconds / kSecondsPerDay;
}

/*
 * TT and UT1 of a UTC instant.
 *
 * Given:    t     UTC as ERFA's quasi-JD (leap-second days handled by ERFA)
 * Returned: tt    two-part TT Julian date
 *           ut1   two-part UT1 Julian date
 * Notes:
 *  1. TAI - UTC from eraDat's leap-second table. Before 1960 (no UTC yet)
 *     eraDat gives 0, so the given time is taken as UT and TT = UT + 32.184 s:
 *     the true Delta T then lay between -3 and +32 s, at most 0.0004 deg of
 *     solar longitude. After the table's last entry TAI - UTC is held at its
 *     last value (no future leap seconds are known).
 *  2. UT1 - UTC is taken as 0 (assumption::kUt1MinusUtcSeconds).
 * References: ERFA eraUtctai, eraTaitt, eraDat.
 */
void timeScales(Instant t, double tt[2], double ut1[2]) {
    double tai1 = 0, tai2 = 0;
    if (eraUtctai(t.jd1, t.jd2, &tai1, &tai2) < 0) {
        // Only a calendar date out of ERFA's range fails; the range check of
        // instantFromUtc keeps such dates out, so fall back to TAI = UTC.
        tai1 = t.jd1;
        tai2 = t.jd2;
    }
    tt[0] = tai1;
    tt[1] = tai2 + kTtMinusTaiSeconds / kSecondsPerDay;
    ut1Of(t, ut1);
}

}  // namespace

Instant instantFromUtc(int year, int month, int day, int hour, int minute, double second) {
    if (year < 1900 || year > 2100)
        throw std::invalid_argument("year outside 1900..2100");
    if (!std::isfinite(second))
        throw std::invalid_argument("second is not a number");
    double d1 = 0, d2 = 0;
    // Status 1 only warns of a year without a leap-second table (before
    // 1960, or long after the table); 2 is a second past the day's end.
    const int status = eraDtf2d("UTC", year, month, day, hour, minute, second, &d1, &d2);
    if (status < 0 || (status & 2) != 0)
        throw std::invalid_argument("calendar field out of range");
    return normalised(d1, d2);
}

UtcFields utcFields(Instant t) {
    int y = 0, m = 0, d = 0, ihmsf[4] = {0, 0, 0, 0};
    if (eraD2dtf("UTC", 0, t.jd1, t.jd2, &y, &m, &d, ihmsf) < 0)
        return {0, 0, 0, 0, 0, 0};
    return {y, m, d, ihmsf[0], ihmsf[1], ihmsf[2]};
}

Instant addMinutes(Instant t, double minutes) {
    return normalised(t.jd1, t.jd2 + minutes / kMinutesPerDay);
}

double minutesBetween(Instant a, Instant b) {
    return ((b.jd1 - a.jd1) + (b.jd2 - a.jd2)) * kMinutesPerDay;
}

/*
 * The Sun's geometric ecliptic longitude, mean ecliptic and equinox of J2000.
 *
 * Given:    t        UTC instant (1900..2100)
 * Returned:          degrees in [0, 360)
 * Notes:
 *  1. Geometric, not apparent: meteor catalogues use the solar longitude as
 *     a measure of the Earth's place in its orbit (where it meets a stream),
 *     which aberration (-20.5 arcsec) and nutation do not move. The
 *     published test vectors (Steyaert's method, Meeus' true longitude)
 *     are geometric too.
 *  2. The Earth is the Earth-Moon barycentre of eraPlan94 less the Moon's
 *     share of eraMoon98 (Earth/Moon mass ratio 81.3005678, IAU 2009);
 *     eraEcm06 at J2000.0 turns the J2000 equator into the J2000 ecliptic.
 *     Against the full eraEpv00 series this is within 0.0026 deg (under
 *     4 minutes of time) over 1900..2100, and it takes 6 us instead of 53:
 *     the forecast needs the Sun every time step, and a tenth of the
 *     peak-time uncertainty of the best-known maxima is still 25 times more.
 *  3. TDB is taken as TT (assumption::kTdbMinusTtSeconds).
 * References: ERFA eraPlan94 (Simon et al. 1994), eraMoon98 (Meeus 1998),
 *     eraEcm06; Steyaert 1991, WGN 19:31.
 */
double solarLongitudeJ2000Deg(Instant t) {
    constexpr double kEarthMoonMassRatio = 81.3005678;  // IAU 2009 system
    double tt[2], ut1[2];
    timeScales(t, tt, ut1);
    double emb[2][3], moon[2][3];
    const double tdb2 = tt[1] + assumption::kTdbMinusTtSeconds / kSecondsPerDay;
    eraPlan94(tt[0], tdb2, 3, emb);
    eraMoon98(tt[0], tdb2, moon);
    const double moonShare = 1.0 / (1.0 + kEarthMoonMassRatio);
    double sun[3];
    for (int i = 0; i < 3; ++i) sun[i] = -(emb[0][i] - moonShare * moon[0][i]);
    double toEcliptic[3][3];
    eraEcm06(ERFA_DJ00, 0.0, toEcliptic);
    double ecl[3];
    eraRxp(toEcliptic, sun, ecl);
    double deg = std::atan2(ecl[1], ecl[0]) * ERFA_DR2D;
    if (deg < 0) deg += 360.0;
    if (deg >= 360.0) deg -= 360.0;
    return deg;
}

namespace {

// Newton iteration on the longitude with the mean rate as slope (the true
// rate differs by under 4 %, so each step gains over a digit); stops when a
// step is below a tenth of a second. Converges from within a few days.
Instant solveSolarLongitude(double lambdaDeg, Instant guess) {
    Instant t = guess;
    for (int i = 0; i < 30; ++i) {
        const double errDeg = wrap180Deg(lambdaDeg - solarLongitudeJ2000Deg(t));
        const double stepDays = errDeg / kMeanSolarRateDegPerDay;
        t = addMinutes(t, stepDays * kMinutesPerDay);
        if (std::fabs(stepDays) * kSecondsPerDay < 0.1) break;
    }
    return t;
}

}  // namespace

Instant nearestInstantOfSolarLongitude(double lambdaDeg, Instant near) {
    const double errDeg = wrap180Deg(lambdaDeg - solarLongitudeJ2000Deg(near));
    return solveSolarLongitude(
        lambdaDeg, addMinutes(near, errDeg / kMeanSolarRateDegPerDay * kMinutesPerDay));
}

double solarLongitudeJ2000DegHourly(Instant t) {
    // The whole UTC hours either side, kept per thread; linear between
    // them (the Sun's rate changes by 3 per cent in half a year).
    struct Hours {
        double jd1 = std::numeric_limits<double>::quiet_NaN(), hour = 0;
        double startDeg = 0, turnDeg = 0;
    };
    thread_local Hours cached;
    // The last hour's end, which a span's next hour starts at: the same
    // instant to the bit, so its longitude is taken over, not worked out
    // again.
    struct End {
        Instant at{std::numeric_limits<double>::quiet_NaN(), 0};
        double deg = 0;
    };
    thread_local End end;
    const Instant n = normalised(t.jd1, t.jd2);
    const double hour = std::floor(n.jd2 * 24.0);
    if (!(cached.jd1 == n.jd1 && cached.hour == hour)) {
        const Instant start{n.jd1, hour / 24.0};
        cached.startDeg = start.jd1 == end.at.jd1 && start.jd2 == end.at.jd2 ? end.deg : solarLongitudeJ2000Deg(start);
        end.at = normalised(n.jd1, (hour + 1.0) / 24.0);
        end.deg = solarLongitudeJ2000Deg(end.at);
        cached.turnDeg = wrap180Deg(end.deg - cached.startDeg);
        cached.jd1 = n.jd1;
        cached.hour = hour;
    }
    double deg = cached.startDeg + (n.jd2 * 24.0 - hour) * cached.turnDeg;
    if (deg >= 360.0) deg -= 360.0;
    if (deg < 0) deg += 360.0;
    return deg;
}

Instant instantOfSolarLongitude(double lambdaDeg, Instant from) {
    double aheadDeg = std::fmod(lambdaDeg - solarLongitudeJ2000Deg(from), 360.0);
    if (aheadDeg < 0) aheadDeg += 360.0;
    Instant t = solveSolarLongitude(
        lambdaDeg, addMinutes(from, aheadDeg / kMeanSolarRateDegPerDay * kMinutesPerDay));
    // A target just behind `from` can converge to the crossing before it.
    const double halfSecondMinutes = 0.5 / 60.0;
    if (minutesBetween(from, t) < -halfSecondMinutes)
        t = solveSolarLongitude(lambdaDeg, addMinutes(t, kTropicalYearDays * kMinutesPerDay));
    return t;
}

/*
 * Rotation from GCRS (J2000) directions to the Earth-fixed frame.
 *
 * Given:    t   UTC instant
 * Returned:     matrix M with v_ITRS = M v_GCRS
 * Notes:
 *  1. IAU 2000B nutation with IAU 2000 precession, frame bias and the Earth
 *     rotation angle (eraC2t00b): 1 mas class, far below what the forecast
 *     resolves, and some ten times faster than the full 2000A series.
 *  2. No polar motion (xp = yp = 0, up to 0.5 arcsec); UT1 = UTC (see
 *     timeScales).
 *  3. The precession-nutation part is taken at the whole UTC hour at or
 *     before t (under 0.01 arcsec off) and kept per thread, so that the
 *     steps of a span pay for the series once an hour; the result depends
 *     on t alone.
 * References: ERFA eraC2i00b, eraEra00, eraC2tcio (as eraC2t00b composes
 *             them); IERS Conventions 2003.
 */
Mat3 celestialToTerrestrial(Instant t) {
    // UT1 alone: TT is needed only at the hour below, and its leap-second
    // look-up costs more than the rest of a step's rotation.
    double ut1[2];
    ut1Of(t, ut1);
    // The celestial-to-intermediate matrix at the whole UTC hour at or
    // before t, kept per thread: within an hour precession and nutation
    // turn it by under 0.01 arcsec. The Earth rotation angle is t's own.
    struct Hour {
        double jd1 = std::numeric_limits<double>::quiet_NaN(), hour = 0;
        double c2i[3][3] = {};
    };
    thread_local Hour cached;
    const Instant n = normalised(t.jd1, t.jd2);
    const double hour = std::floor(n.jd2 * 24.0);
    if (!(cached.jd1 == n.jd1 && cached.hour == hour)) {
        double att[2], aut1[2];
        timeScales({n.jd1, hour / 24.0}, att, aut1);
        eraC2i00b(att[0], att[1], cached.c2i);
        cached.jd1 = n.jd1;
        cached.hour = hour;
    }
    double pom[3][3], r[3][3];
    eraIr(pom);
    eraC2tcio(cached.c2i, eraEra00(ut1[0], ut1[1]), pom, r);
    Mat3 m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[i][j] = r[i][j];
    return m;
}

Vec3 directionFromRaDec(double raDeg, double decDeg) {
    const double ra = raDeg * ERFA_DD2R, dec = decDeg * ERFA_DD2R;
    return {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
}

}  // namespace zorb::forecast
