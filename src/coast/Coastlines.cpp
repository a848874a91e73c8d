/*
 * Reads coastlines and borders from two netCDF files into latitude/longitude polylines, and
 * projects points onto a square map. Both files go through readBins, which checks the grid, and
 * segments, which turns offsets within a bin into degrees; they differ only in where a segment's
 * point count and level are stored. Bad data is thrown as Damaged or Missing and ends in
 * readOutlines as a problem text. The outlines are handed over only when both files were read in
 * full.
 */
#include "coast/Coastlines.hpp"

#include <GeographicLib/AzimuthalEquidistant.hpp>
#include <GeographicLib/Geodesic.hpp>

#include <netcdf.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <stdexcept>

namespace zorb::coast {

namespace {

// Offsets within a bin run 0 to 65535 over its side.
constexpr double kOffsetSteps = 65535.0;
constexpr int kMinutesPerDegree = 60;

struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Derives from Damaged, so its handler has to stand before the one for Damaged. The message for a
// missing file does not use its text.
struct Missing : Damaged {
    using Damaged::Damaged;
};

class NetcdfFile {
public:
    explicit NetcdfFile(const std::string& path) {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) throw Missing("");
        if (const int status = nc_open(path.c_str(), NC_NOWRITE, &id_); status != NC_NOERR)
            throw Damaged(nc_strerror(status));
        open_ = true;
    }
    ~NetcdfFile() {
        if (open_) nc_close(id_);
    }
    NetcdfFile(const NetcdfFile&) = delete;
    NetcdfFile& operator=(const NetcdfFile&) = delete;

    // A one-dimensional variable whole, as int.
    std::vector<int> ints(const char* name) const {
        int var = 0, dims = 0, dim = 0;
        nc_type type = NC_NAT;
        check(nc_inq_varid(id_, name, &var), name);
        check(nc_inq_varndims(id_, var, &dims), name);
        // nc_inq_vardimid writes one id per dimension, so with more than one it would run past the
        // single dim.
        if (dims != 1) throw Damaged(std::string(name) + " is not one-dimensional");
        check(nc_inq_vardimid(id_, var, &dim), name);
        check(nc_inq_vartype(id_, var, &type), name);
        std::size_t length = 0;
        check(nc_inq_dimlen(id_, dim, &length), name);
        std::vector<int> values(length);
        if (length == 0) return values;
        if (type == NC_SHORT) {
            // Offsets are unsigned 16-bit values stored as short.
            std::vector<short> raw(length);
            check(nc_get_var_short(id_, var, raw.data()), name);
            // Sign extension makes a stored 65535 into -1 here; users of such values cast to
            // uint16_t to get 65535 back.
            for (std::size_t i = 0; i < length; ++i) values[i] = raw[i];
        } else {
            check(nc_get_var_int(id_, var, values.data()), name);
        }
        return values;
    }
    int scalar(const char* name) const {
        const std::vector<int> v = ints(name);
        if (v.size() != 1) throw Damaged(std::string(name) + " is not a single value");
        return v.front();
    }

private:
    int id_ = -1;
    bool open_ = false;
    static void check(int status, const char* name) {
        if (status != NC_NOERR) throw Damaged(std::string(name) + ": " + nc_strerror(status));
    }
};

struct Bins {
    int minutes = 0, columns = 0, rows = 0;
    std::vector<int> firstSegment, segmentCount;
};

Bins readBins(const NetcdfFile& f) {
    Bins b;
    b.minutes = f.scalar("Bin_size_in_minutes");
    b.columns = f.scalar("N_bins_in_360_longitude_range");
    b.rows = f.scalar("N_bins_in_180_degree_latitude_range");
    // Bins of 1200 minutes need 18 columns and 9 rows: 18 * 1200 = 21600 and 9 * 1200 = 10800. The
    // positive test also keeps segments() from dividing by zero columns.
    if (!(b.minutes > 0 && b.columns > 0 && b.rows > 0 && b.columns * b.minutes == 360 * kMinutesPerDegree &&
          b.rows * b.minutes == 180 * kMinutesPerDegree))
        throw Damaged("its bins do not tile the globe");
    if (f.scalar("N_bins_in_file") != b.columns * b.rows) throw Damaged("its bin count does not match its grid");
    b.firstSegment = f.ints("Id_of_first_segment_in_a_bin");
    b.segmentCount = f.ints("N_segments_in_a_bin");
    if (b.firstSegment.size() != static_cast<std::size_t>(b.columns * b.rows) ||
        b.segmentCount.size() != b.firstSegment.size())
        throw Damaged("its bin arrays do not match its grid");
    return b;
}

// Every segment of every bin as lat/lon; count and level per segment come
// from countAndLevel(segment).
template <typename CountAndLevel>
std::vector<Polyline> segments(const NetcdfFile& f, const Bins& b, const std::vector<int>& firstPoint,
                               CountAndLevel countAndLevel) {
    const std::vector<int> dx = f.ints("Relative_longitude_from_SW_corner_of_bin");
    const std::vector<int> dy = f.ints("Relative_latitude_from_SW_corner_of_bin");
    if (dx.size() != dy.size()) throw Damaged("its point arrays differ in length");
    const double side = static_cast<double>(b.minutes) / kMinutesPerDegree;
    std::vector<Polyline> lines;
    for (std::size_t bin = 0; bin < b.firstSegment.size(); ++bin) {
        const int column = static_cast<int>(bin) % b.columns, row = static_cast<int>(bin) / b.columns;
        // Bins are numbered eastward from longitude 0, row by row from the north pole down. With
        // 18 columns of 20 degrees, bin 20 has column 2 and row 1: west is 40 and south is 90 - 2
        // * 20 = 50.
        const double west = column * side, south = 90.0 - (row + 1) * side;
        const long first = b.firstSegment[bin], count = b.segmentCount[bin];
        // Both readers have checked that their count and level arrays are as long as firstPoint,
        // so this bound covers the indexing inside countAndLevel too.
        if (count < 0 || first < 0 || first + count > static_cast<long>(firstPoint.size()))
            throw Damaged("a bin's segments lie outside the file");
        for (long s = first; s < first + count; ++s) {
            const auto [points, level] = countAndLevel(static_cast<std::size_t>(s));
            const long from = firstPoint[static_cast<std::size_t>(s)];
            if (points < 0 || from < 0 || from + points > static_cast<long>(dx.size()))
                throw Damaged("a segment's points lie outside the file");
            Polyline line;
            line.level = level;
            line.points.reserve(static_cast<std::size_t>(points));
            for (long k = from; k < from + points; ++k) {
                // The cast undoes the sign extension in ints(): -1 becomes 65535, u is 1 and the
                // point lies on the bin's east edge.
                const double u = static_cast<std::uint16_t>(dx[static_cast<std::size_t>(k)]) / kOffsetSteps;
                const double v = static_cast<std::uint16_t>(dy[static_cast<std::size_t>(k)]) / kOffsetSteps;
                double lon = west + u * side;
                if (lon >= 180.0) lon -= 360.0;
                line.points.push_back({south + v * side, lon});
            }
            // A lone point makes no line and is dropped, so positions in the result are not
            // segment numbers.
            if (line.points.size() >= 2) lines.push_back(std::move(line));
        }
    }
    return lines;
}

std::vector<Polyline> readShores(const NetcdfFile& f) {
    const Bins b = readBins(f);
    const std::vector<int> info = f.ints("Embedded_npts_levels_exit_entry_for_a_segment");
    const std::vector<int> firstPoint = f.ints("Id_of_first_point_in_a_segment");
    if (info.size() != firstPoint.size()) throw Damaged("its segment arrays differ in length");
    return segments(f, b, firstPoint, [&](std::size_t s) {
        const unsigned packed = static_cast<unsigned>(info[s]);
        // The count sits above bit 8, the level in bits 6 to 8; the low six bits go unused here.
        // 2624 = 5 * 512 + 64 gives 5 points at level 1.
        return std::pair<long, int>{static_cast<long>(packed >> 9), static_cast<int>((packed >> 6) & 7u)};
    });
}

std::vector<Polyline> readBorders(const NetcdfFile& f) {
    const Bins b = readBins(f);
    const std::vector<int> count = f.ints("N_points_for_a_segment");
    const std::vector<int> level = f.ints("Hierarchial_level_of_a_segment");
    const std::vector<int> firstPoint = f.ints("Id_of_first_point_in_a_segment");
    if (count.size() != firstPoint.size() || level.size() != firstPoint.size())
        throw Damaged("its segment arrays differ in length");
    return segments(f, b, firstPoint, [&](std::size_t s) {
        // A count above 32767 held in a short arrives negative: -25536 turns back into 40000.
        return std::pair<long, int>{static_cast<long>(static_cast<std::uint16_t>(count[s])), level[s]};
    });
}

}  // namespace

OutlineReading readOutlines(const std::string& shoreFile, const std::string& borderFile) {
    OutlineReading r;
    Outlines o;
    // Names the file at work for the handlers, so it has to move on before the border file is
    // opened.
    const std::string* current = &shoreFile;
    try {
        {
            const NetcdfFile shores(shoreFile);
            o.coastlines = readShores(shores);
        }
        current = &borderFile;
        const NetcdfFile borders(borderFile);
        o.borders = readBorders(borders);
        r.outlines = std::move(o);
    } catch (const Missing&) {
        r.problem = "the coastline file " + *current + " is missing";
    } catch (const Damaged& e) {
        r.problem = "the coastline file " + *current + " is damaged (" + e.what() + ")";
    } catch (const std::bad_alloc&) {
        r.problem = "the coastline file " + *current + " is damaged (it claims more data than memory holds)";
    }
    return r;
}

// Half the map's width equals the reach: 800 pixels for 2000 km give 400 / 2000000 = 0.0002 pixels
// per metre, so a point 1000 km east of the centre lands at x = 400 + 200 = 600.
MapProjection::MapProjection(const forecast::GeoPoint& centre, double reachKm, int pixels)
    : centre_(centre), pixelsPerMetre_(pixels / 2.0 / (reachKm * 1000.0)), half_(pixels / 2.0) {
    // Written as a negation, the test also refuses a NaN reach.
    if (!(reachKm > 0 && pixels > 0)) throw std::invalid_argument("a projection needs a reach and a size");
}

MapProjection::Pixel MapProjection::pixelOf(const forecast::GeoPoint& point) const {
    static const GeographicLib::AzimuthalEquidistant projection(GeographicLib::Geodesic::WGS84());
    double east = 0, north = 0, azimuth = 0, rk = 0;
    projection.Forward(centre_.latitudeDeg, centre_.longitudeDeg, point.latitudeDeg, point.longitudeDeg, east, north,
                       azimuth, rk);
    Pixel p;
    p.x = half_ + east * pixelsPerMetre_;
    p.y = half_ - north * pixelsPerMetre_;
    // This projection keeps distances from its centre true, so the length of the plane vector is
    // the geodesic distance. Points beyond the reach are not clipped and get pixels outside the
    // map.
    p.distanceKm = std::hypot(east, north) / 1000.0;
    return p;
}

}  // namespace zorb::coast
