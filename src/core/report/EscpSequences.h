#pragma once

#include "TTipoFonte.h"

#include <QByteArray>

namespace Sobrela {

struct ImpressoraPersonalizada;

// The control sequences with which text is printed on an ESC/P printer: the
// Epson family's own, or the custom model's from its settings.
struct EscpSequences
{
    QByteArray startOfJob; // after the reset: line spacing and page length
    QByteArray formFeed;
    QByteArray plain; // back to plain text at the default pitch, before every text
    QByteArray bold;
    QByteArray italic;
    QByteArray underline;
    QByteArray doubleWidth;
    QByteArray pitch10;
    QByteArray pitch12;
    QByteArray pitch15;
    QByteArray pitch17;
    QByteArray pitch20;
    QByteArray endOfJob;

    // ESC/P: ESC @, ESC 0 or ESC 2 for 8 or 6 lines per inch, ESC C n for the
    // page length in lines, ESC E / ESC 4 / ESC - 1 / ESC W 1, and the pitches
    // ESC P (10), ESC M (12), ESC g (15), ESC P SI (17), ESC M SI (20).
    static EscpSequences epson(int linesPerPage, int linesPerInch);
    // The custom model; 15 characters per inch, which its settings lack, as
    // ESC g. Throws Error for a malformed byte list.
    static EscpSequences custom(const ImpressoraPersonalizada &model, int linesPerInch);

    // The sequence that sets a style, starting from plain text.
    QByteArray style(TTipoFonte fonte) const;
};

} // namespace Sobrela
