#pragma once
// Layout units and colours. One fixed rule per axis, used by every layer:
// horizontally 1 pixel is 32/7 layout units, vertically 1 pixel is 4 units
// (the runtime's units at 96 dots per inch). Conversions round to the
// nearest whole number, halves away from zero.
namespace host {

enum class ConvertType { XPixelsToUnits, YPixelsToUnits, XUnitsToPixels, YUnitsToPixels };

long PixelsToUnits(long pixels, ConvertType type);  // XPixelsToUnits or YPixelsToUnits
long UnitsToPixels(long units, ConvertType type);   // XUnitsToPixels or YUnitsToPixels
// Convenience forms of the same rule.
long xPixelsToUnits(long pixels);
long yPixelsToUnits(long pixels);
long xUnitsToPixels(long units);
long yUnitsToPixels(long units);

// The runtime's colour: red + 256 * green + 65536 * blue, each taken as 0..255.
long RGB(long red, long green, long blue);

}  // namespace host
