#pragma once
// The constants start-up computes: PI = 4 x arctan(1) in single precision
// and the two angle factors derived from the stored PI.

namespace zorb {

struct MathConstants {
    float pi = 0;
    float radiansToDegrees = 0;  // 180 / PI
    float degreesToRadians = 0;  // PI / 180
    float reflectionHeight = 0;  // km
};

inline MathConstants computeMathConstants() {
    MathConstants k;
    k.pi = static_cast<float>(4.0L * __builtin_atanl(1.0L));
    k.radiansToDegrees = static_cast<float>(180.0L / static_cast<long double>(k.pi));
    k.degreesToRadians = static_cast<float>(static_cast<long double>(k.pi) / 180.0L);
    k.reflectionHeight = 100;
    return k;
}

}  // namespace zorb
