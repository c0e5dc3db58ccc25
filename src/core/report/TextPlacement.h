#pragma once

#include "TTipoFonte.h"

namespace Sobrela {

// Where the engine puts a text on its line: ImpF places it with its first
// character in the given column, ImpD so that it ends at the given column,
// ImpC centred on it. The start column is decided once, when the text is
// placed, from the text as passed in.
class TextPlacement
{
public:
    enum class Alignment : quint8 { Left, Right, Center };

    // For a text of `characters` characters whose style has the character
    // width w (TTipoFonte::placementWidth):
    //   right:  given - R, R = round(n*w - 0.49) for n >= 2, round(n*w) for n < 2
    //   centre: the same with n*w/2 in place of n*w
    // rounding an exact half to the even integer; below 1 becomes 1. Left
    // alignment keeps the given column.
    static int startColumn(Alignment alignment, int givenColumn, int characters, TTipoFonte style);

    // "L", "R" or "C".
    static char letter(Alignment alignment);
};

} // namespace Sobrela
