#include "host/core/units.h"

namespace host {
namespace {
// n * num / den rounded to nearest, halves away from zero.
long scaled(long n, long num, long den) {
    long long p = static_cast<long long>(n) * num;
    long long q = (p >= 0 ? p + den / 2 : p - den / 2) / den;
    return static_cast<long>(q);
}
}  // namespace

long xPixelsToUnits(long pixels) {
    return scaled(pixels, 32, 7);
}
long yPixelsToUnits(long pixels) {
    return scaled(pixels, 4, 1);
}
long xUnitsToPixels(long units) {
    return scaled(units, 7, 32);
}
long yUnitsToPixels(long units) {
    return scaled(units, 1, 4);
}

long PixelsToUnits(long pixels, ConvertType type) {
    switch (type) {
        case ConvertType::XPixelsToUnits:
        case ConvertType::XUnitsToPixels:
            return xPixelsToUnits(pixels);
        case ConvertType::YPixelsToUnits:
        case ConvertType::YUnitsToPixels:
            return yPixelsToUnits(pixels);
    }
    return pixels;
}

long UnitsToPixels(long units, ConvertType type) {
    switch (type) {
        case ConvertType::XPixelsToUnits:
        case ConvertType::XUnitsToPixels:
            return xUnitsToPixels(units);
        case ConvertType::YPixelsToUnits:
        case ConvertType::YUnitsToPixels:
            return yUnitsToPixels(units);
    }
    return units;
}

long RGB(long red, long green, long blue) {
    return (red & 0xFF) + 256 * (green & 0xFF) + 65536 * (blue & 0xFF);
}

}  // namespace host
