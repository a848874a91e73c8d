// Small fixed-size vector and matrix types for the forecast's geometry.
#pragma once

#include <array>
#include <cmath>

namespace zorb::forecast {

// An aggregate: Vec3{} is the zero vector, and a brace list fills x, y, z in that order.
struct Vec3 {
    double x = 0, y = 0, z = 0;

    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(double k) const { return {x * k, y * k, z * k}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
};

constexpr double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Right-handed: x cross y gives z, and swapping the arguments flips the sign.
constexpr Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double norm(const Vec3& a) { return std::sqrt(dot(a, a)); }
// Needs a vector of nonzero length. For (3, 0, 4) the norm is 5 and the result (0.6, 0, 0.8).
inline Vec3 unit(const Vec3& a) { return a * (1.0 / norm(a)); }

// Row-major 3 x 3 rotation: m[i][j] is row i, column j.
struct Mat3 {
    // Starts as all zeros, not as the identity, so Mat3{} turns a finite vector into zero.
    std::array<std::array<double, 3>, 3> m{};

    constexpr Vec3 operator*(const Vec3& v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
};

}  // namespace zorb::forecast
