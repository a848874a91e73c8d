#pragma once
// Coastlines and national borders for the map's picture, from GSHHG in
// GMT's binned netCDF layout (Debian's gmt-gshhg-low), and the azimuthal
// equidistant projection centred on the own station.
//
// The layout: the globe in square bins (N_bins_in_360_longitude_range by
// N_bins_in_180_degree_latitude_range, Bin_size_in_minutes each), numbered
// west to east from 0 E and north to south from the pole; each bin holds
// N_segments_in_a_bin segments from Id_of_first_segment_in_a_bin, each
// segment its points from Id_of_first_point_in_a_segment as offsets from
// the bin's south-west corner in 1/65535 of the bin's side (unsigned
// 16-bit). A shore segment packs its point count, level and the sides it
// enters and leaves by into one integer (count << 9, level << 6, 3 bits
// each); a border segment keeps its count and level apart.

#include <optional>
#include <string>
#include <vector>

#include "forecast/Station.hpp"

namespace zorb::coast {

// Where the package puts the low-resolution files.
inline constexpr const char* kShoreFile = "/usr/share/gmt-gshhg/binned_GSHHS_l.nc";
inline constexpr const char* kBorderFile = "/usr/share/gmt-gshhg/binned_border_l.nc";

// Shore levels: 1 land against the sea, 2 lake, 3 island in a lake, 4 pond.
// Border levels: 1 national, 2 internal, 3 maritime.
inline constexpr int kShoreOfLand = 1;
inline constexpr int kNationalBorder = 1;

struct Polyline {
    int level = 0;
    std::vector<forecast::GeoPoint> points;  // longitudes in [-180, 180)
};

struct Outlines {
    std::vector<Polyline> coastlines;  // every shore level
    std::vector<Polyline> borders;     // every border level
};

// The outlines, or a one-line reason naming the file that is missing or
// damaged (the map is then drawn without them). Never throws for a file's
// content.
struct OutlineReading {
    std::optional<Outlines> outlines;
    std::string problem;
};
OutlineReading readOutlines(const std::string& shoreFile = kShoreFile, const std::string& borderFile = kBorderFile);

// The azimuthal equidistant projection about the own station onto a square
// of pixels x pixels: the centre in the middle, reachKm at the middle of
// each edge, north up; x to the right, y down, in pixels.
class MapProjection {
public:
    MapProjection(const forecast::GeoPoint& centre, double reachKm, int pixels);
    struct Pixel {
        double x = 0, y = 0;
        double distanceKm = 0;  // from the centre, geodesic
    };
    Pixel pixelOf(const forecast::GeoPoint& point) const;

private:
    forecast::GeoPoint centre_;
    double pixelsPerMetre_ = 0;
    double half_ = 0;
};

}  // namespace zorb::coast
