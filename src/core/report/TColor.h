#pragma once

#include <QtGlobal>

namespace Sobrela {

// A colour as the engine's callers give it: 0x00BBGGRR, or clNone for "the
// preview's letter colour".
using TColor = quint32;

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

} // namespace Sobrela
