// The response of one path and band to trails from every radiant direction,
// tabulated once in the path frame so that each time step only
// interpolates.
#pragma once

#include "forecast/Assumptions.hpp"
#include "forecast/Radio.hpp"
#include "forecast/Station.hpp"
#include "forecast/Vec3.hpp"

#include <array>
#include <cstdint>
#include <cstddef>
#include <iterator>
#include <optional>
#include <vector>

namespace zorb::forecast {

// Each step must lie within the bounds of Assumptions.hpp (0.5 to 10 deg
// for the radiant nodes) and the build within its memory limit; build()
// throws std::invalid_argument otherwise.
struct TableResolution {
    double azimuthStepDeg;
    double elevationStepDeg;
    double gridStepKm;
    double circleStepDeg;
    double normalStepDeg;  // largest swing of the spheroid normal within one layer cell
    int heightNodes;
    // Near the single-hop limit the layer cells are split, as a setting
    // radiant's fade needs (Assumptions.hpp; the longer tail and closer
    // nodes there hold either way). Off for a map: four times the points
    // on its farthest squares.
    bool fineNearLimit = true;
};
// The assumed resolution (Assumptions.hpp).
TableResolution defaultResolution();

// The response to one radiant direction on one side of the path. weightM2
// is the summed weight: multiplied by a flux of trails per square metre
// normal to the radiant (brighter than +6.5) it gives echoes above the
// standard station's threshold. The means are over that side's
// reflection points, weighted at the moment mass index.
struct SideResponse {
    double weightM2 = 0;
    Pointing fromOwn, fromPartner;  // where to point, degrees
    double pingLengthS = 0;         // mean underdense decay time
};

enum Side : int { kSideA = 0, kSideB = 1 };  // A: left seen from the own station
inline char sideLetter(Side side) { return side == kSideA ? 'A' : 'B'; }

// The same, kept linear for summing over many radiant samples: the weight
// and the mean (cos az, sin az, elevation) from the own station, the same
// from the partner, and the ping length.
struct SideSums {
    double weightM2 = 0;
    double means[7] = {};
};

struct Response {
    std::array<SideResponse, 2> side;
    double totalM2() const { return side[0].weightM2 + side[1].weightM2; }
};

/*
 * Response table of one path and band.
 *
 * Given:    path, layer, radio, resolution
 * Returned: per radiant direction (azimuth from the path's axis, clockwise
 *           seen from above, 0..360; elevation above the midpoint's
 *           horizon, -15..90) and per side, the summed weight at each of
 *           the table's mass indices and the moments of the pointing (at
 *           two of them) and ping length.
 * Notes:
 *  1. Built with the loop turned around: each point P of the layer (a grid
 *     over the region both stations see above their minimum elevation, a
 *     few height nodes of the part of the layer's Gaussian that both see)
 *     reflects every trail direction on the great circle normal to the
 *     spheroid normal n(P). The counting identity rate = Phi Int dV delta(s.n)
 *     |s . grad(s.n)| w, averaged over directions, becomes a sum over P and
 *     the circle's angle psi, deposited on the direction nodes with linear
 *     (cloud-in-cell) weights and divided by each node's solid angle. The
 *     pointing's moments go to each direction's nearest node alone; a
 *     node that only its neighbours' directions reached takes theirs.
 *  2. A trail counts where its radiant is above the local horizon at P.
 *  3. Fixed chunks of the grid, each summed on its own, combined in chunk
 *     order: the table is the same for any number of threads.
 *  4. An empty table (no common volume, or a path beyond both horizons)
 *     gives zero everywhere.
 *  5. The response has hard edges: the radiant on the horizon of the last
 *     reflection point, the zenith hole, the limits of what both stations
 *     see. Each side keeps, per fine azimuth, the lowest and highest
 *     elevation any point's circle reaches above that point's horizon
 *     (exact for each point, from its circle's pole); the elevation nodes
 *     of each column lie between them, closer towards either one. A
 *     direction outside them reads zero, one inside reads only nodes
 *     inside: no value is carried across an edge.
 * References: physics notes 1.1, 1.3, 1.4 and 5.
 */
// What a table holds: the weights and the pointing, or the weights alone
// (for tables that only bound a level: their means read 0).
enum class TableContent { kLevelsAndPointing, kLevelsOnly };

class ResponseTable {
public:
    static ResponseTable build(const Path& path, const Layer& layer, const Radio& radio,
                               const TableResolution& resolution = defaultResolution(), int threads = 0,
                               TableContent content = TableContent::kLevelsAndPointing);

    // The response to a radiant direction (unit vector in the path frame)
    // for trails of mass index s.
    Response at(const Vec3& directionFrame, double massIndex) const;
    std::array<SideSums, 2> sumsAt(const Vec3& directionFrame, double massIndex) const;
    // The total weight of both sides alone (no means), the same value as
    // sumsAt's: for levels that need no pointing.
    double totalAt(const Vec3& directionFrame, double massIndex) const;

    // A mass index made ready once for many look-ups (all the samples of
    // one source): the same values as the look-ups above.
    struct MassReading {
        int m0 = 0;                // the lower of the bracketing mass indices
        double ts = 0;             // the way from it to the next
        double pointingShare = 1;  // the way from the low moment mass index to the moment one
        int count = 0;             // values read per side
    };
    MassReading readingFor(double massIndex) const;
    std::array<SideSums, 2> sumsAt(const Vec3& directionFrame, const MassReading& reading) const;
    // sumsAt of n directions into out: the same values, the angles and
    // cells worked out four directions at a time.
    void sumsAtMany(const Vec3* directionsFrame, std::size_t n, const MassReading& reading,
                    std::array<SideSums, 2>* out) const;
    double totalAt(const Vec3& directionFrame, const MassReading& reading) const;

    // Largest total weight over all directions, for the mass index s (the
    // nodes' maxima at the table's mass indices, interpolated).
    double bestTotalM2(double massIndex) const;

    bool empty() const { return empty_; }
    std::size_t bytes() const { return data_.size() * sizeof(float) + means_.size() * sizeof(NodeMeans); }
    const std::vector<double>& massIndices() const { return massIndices_; }
    // Layer points (cells after splitting) that both stations see at the
    // layer's middle height node.
    std::size_t commonVolumePoints() const { return commonPoints_; }

private:
    // The build sums per node and side the weight at each mass index
    // (cloud-in-cell, onto a direction's four corners), then, onto its
    // nearest node alone, the moments (w cos az, w sin az, w el) from each
    // station, w tau and w, w at the moment mass index, then the pointing's
    // six again and w with w at the low moment mass index. The table keeps
    // the weights, and of the moments their means (NodeMeans).
    static constexpr int kMoments = 7;
    static constexpr int kLowMoments = 6;
    // The table's mass indices are fixed at compile time, so that the
    // inner loops run over a known number of values.
    static constexpr int kMassCount = static_cast<int>(std::size(assumption::kTableMassIndices));
    static constexpr int kHighValues = kMassCount + kMoments;  // all a look-up at the moment mass index needs
    static constexpr int kValues = kHighValues + kLowMoments;
    // The build's sums per side: the weights of every node in doubles,
    // then every node's moments in floats (means need no more, and half
    // the room keeps a piece of the build in a core's cache), each node's
    // in one pack of eight twice.
    static constexpr int kHighWeightSlot = kMoments;       // after the moments
    static constexpr int kLowOffset = kMoments + 1;        // the low ones, in the moments' group
    static constexpr int kLowWeightSlot = kLowOffset + kLowMoments;
    static constexpr int kMomentGroup = kLowWeightSlot + 2;  // floats, padded to eight
    static constexpr int kStride = kMassCount + kMomentGroup / 2;  // the build's doubles per node and side
    int massCount_ = 0;
    int valuesPerSide_ = 0;
    int azimuthNodes_ = 0, elevationNodes_ = 0;
    double azimuthStepDeg_ = 0, lowestElevationDeg_ = 0;
    int momentIndex_ = 0, lowMomentIndex_ = 0;
    bool pointing_ = true;
    bool empty_ = true;
    std::size_t commonPoints_ = 0;
    std::vector<double> massIndices_;
    std::vector<double> best_, logBest_;  // per mass index
    std::vector<float> data_;  // the weights, kMassCount per node and side
    // A node's means: the pointing (cos az, sin az, el from the own
    // station, then from the partner) at the moment mass index and at the
    // low one, in fixed point, and tau. Means vary far less than weights,
    // so 16 bits hold them to 0.003 degrees in about half the room.
    static constexpr int kPointing = 6;
    struct NodeMeans {
        float tau;
        std::int16_t pointing[2 * kPointing];
    };
    static constexpr double kUnitScale = 32767.0;          // cosines and sines
    static constexpr double kDegreeScale = 32767.0 / 90.0;  // elevations
    std::vector<NodeMeans> means_;  // pointing tables only, one per node and side
    // The edges of the response per side and fine azimuth (edgeStepDeg_,
    // edgePerNode_ to one azimuth step): the lowest and highest elevation
    // any reflection point reflects, +inf and -inf where none does.
    // Between them each column holds elevationNodes_ nodes evenly, so no
    // node straddles an edge and no look-up reaches across one.
    int edgeNodes_ = 0, edgePerNode_ = 1;
    double edgeStepDeg_ = 0;
    std::vector<double> lowEdgeDeg_, highEdgeDeg_;
    // The nodes' fractions of the way from a column's low edge to its high
    // one, and per cell of fractionCells_ even ones the node at or below
    // it: cells half the smallest step wide, so that one comparison finds
    // the node of any fraction.
    int fractionCells_ = 0;
    std::vector<double> nodeFraction_;
    // In 16 bits (the finest resolution has a few hundred nodes): half the room,
    // which keeps it in a core's first-level cache beside the deposits.
    std::vector<std::uint16_t> fractionStart_;
    std::vector<double> inverseFractionStep_;
    double inverseEdgeStep_ = 0, inverseAzimuthStep_ = 0;

    struct LayerPoint;
    const float* node(int azimuthIndex, int elevationIndex, int side) const;
    std::size_t nodeOffset(int azimuthIndex, int elevationIndex, int side) const;

    struct Angles {
        double az, el;  // in the path frame, degrees
    };
    // The four corner nodes of a direction on one side with their
    // bilinear weights; nullopt outside that side's edges (clampInside:
    // onto the nearer edge instead, for deposits).
    struct Cell {
        int i0, i1, j0;
        double cw[4];
    };
    struct MassBracket {
        int m0;
        double ts;
    };
    // The deposits of one chunk's points of one side onto that side's
    // sums: AVX2 where the processor has it, the same sums bit for bit.
    struct Deposit;
    struct PointRun;
    void depositChunk(const Deposit& deposit, const std::vector<PointRun>& runs, double* acc) const;
    void depositPoints(const Deposit& deposit, const std::vector<PointRun>& runs, double* acc) const;
    void depositPointsAvx2(const Deposit& deposit, const std::vector<PointRun>& runs, double* acc) const;
    void depositPointsBaseline(const Deposit& deposit, const std::vector<PointRun>& runs, double* acc) const;
    // A build's working memory, kept for the next build.
    struct PointScratch;
    class ScratchPool;
    static ScratchPool& scratchPool();
    std::optional<Angles> anglesOf(const Vec3& directionFrame) const;
    std::optional<Cell> cellOf(double azimuthDeg, double elevationDeg, int side, bool clampInside) const;
    // One side's sums from its cell into out (zeroed).
    void sideSums(const Cell& cell, int side, const MassReading& reading, SideSums& out) const;
    void sumsAtManyAvx2(const Vec3* directionsFrame, std::size_t n, const MassReading& reading,
                        std::array<SideSums, 2>* out) const;
    MassBracket massBracket(double massIndex) const;
    // The first count (at most kMassCount) interpolated weights of one side
    // (zero outside its edges); false where the direction lies outside them.
    bool sideValues(const Angles& angles, int side, double* values, int count = kMassCount) const;
    // Each node's solid angle between its side's edges, in the order of
    // data_, on that many threads.
    std::vector<double> nodeSolidAngles(int threads) const;
    // The weight at the source's s from the two bracketing nodes' weights:
    // log-linear, or linear where one of them is zero.
    static double weightBetween(double w0, double w1, double ts);
};

// Direction in the path frame from a unit vector in ECEF, and back.
Vec3 toPathFrame(const Path& path, const Vec3& ecef);
Vec3 fromAzimuthElevation(double azimuthDeg, double elevationDeg);  // path-frame unit vector

/*
 * Direct computation of the response to one radiant, for checks.
 *
 * Given:    path, layer, radio, the radiant (unit vector, ECEF), its mass
 *           index s and the spacing of the trail lines, km.
 * Returned: per side the summed weight, m^2, and the weighted means of
 *           the pointing from either station (pingLengthS left 0).
 * Notes:
 *  1. Trail lines on a square grid in the plane normal to the radiant
 *     through the layer above the midpoint, each line's specular point
 *     found by the safeguarded Newton search, kept where the radiant is
 *     above its local horizon and both stations see it, weighted by the
 *     layer's Gaussian and the counting weight.
 *  2. Lines ten spacings apart are tried first, with every angle relaxed
 *     by a degree; the fine lines only near those that could count.
 *  3. Rows summed on their own and combined in order: the same for any
 *     number of threads.
 */
Response directResponse(const Path& path, const Layer& layer, const Radio& radio, const Vec3& radiantEcef,
                        double massIndex, double lineStepKm);
// Its per-side weights alone, m^2.
std::array<double, 2> directResponseM2(const Path& path, const Layer& layer, const Radio& radio,
                                       const Vec3& radiantEcef, double massIndex, double lineStepKm);

}  // namespace zorb::forecast
