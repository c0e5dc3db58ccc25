/*
 * Fills a set of printer sequences, either from fixed ESC/P commands or from a custom model's
 * settings, and joins them into the prefix for a text style. Once filled, both kinds are used
 * alike. A style starts with the plain sequence and only switches things on after it, so plain
 * must undo whatever an earlier style left on.
 */
#include "EscpSequences.h"

#include "ImpressoraPersonalizada.h"

namespace Sobrela {

namespace {

constexpr char Esc = 27;
constexpr char Si = 15; // condensed
constexpr char Dc2 = 18; // condensed off
constexpr char Dc4 = 20; // one-line double width off

QByteArray esc(std::initializer_list<char> bytes)
{
    QByteArray out(1, Esc);
    for (char b : bytes)
        out += b;
    return out;
}

} // namespace

EscpSequences EscpSequences::epson(int linesPerPage, int linesPerInch)
{
    EscpSequences s;
    // ESC @ comes first because it resets the printer, and the line spacing precedes ESC C because
    // the page length in lines is measured by the spacing in force. The length must fit its byte
    // and not be 0, which ESC C reads as the start of a length in inches: 66 is sent as 66, 200 as
    // 127.
    s.startOfJob = esc({ '@' }) + esc({ linesPerInch == 6 ? '2' : '0' })
        + esc({ 'C', static_cast<char>(qBound(1, linesPerPage, 127)) });
    s.formFeed = QByteArray(1, 12);
    // DC2 ends the condensed print that pitches 17 and 20 switch on; without it a following text
    // at 10 or 12 would stay condensed. No pitch is chosen here, as style adds one each time.
    s.plain = esc({ 'F' }) + esc({ '5' }) + esc({ '-', '0' }) + esc({ 'W', '0' })
        + QByteArray(1, Dc2) + QByteArray(1, Dc4);
    s.bold = esc({ 'E' });
    s.italic = esc({ '4' });
    s.underline = esc({ '-', '1' });
    s.doubleWidth = esc({ 'W', '1' });
    s.pitch10 = esc({ 'P' });
    s.pitch12 = esc({ 'M' });
    s.pitch15 = esc({ 'g' });
    s.pitch17 = esc({ 'P' }) + QByteArray(1, Si);
    s.pitch20 = esc({ 'M' }) + QByteArray(1, Si);
    s.endOfJob = esc({ '@' });
    return s;
}

EscpSequences EscpSequences::custom(const ImpressoraPersonalizada &model, int linesPerInch)
{
    auto bytes = &ImpressoraPersonalizada::bytes;
    EscpSequences s;
    // The page length is taken whole from the settings, so no number of lines is passed in. Any
    // spacing other than 6 lines per inch selects the one for 8.
    s.startOfJob = bytes(model.Reset)
        + bytes(linesPerInch == 6 ? model.AvancaSextos : model.AvancaOitavos)
        + bytes(model.TamanhoPagina);
    s.formFeed = bytes(model.SaltoPagina);
    s.plain = bytes(model.Reset);
    s.bold = bytes(model.Negrito);
    s.italic = bytes(model.Italico);
    s.underline = bytes(model.Sublinhado);
    s.doubleWidth = bytes(model.Expandido);
    s.pitch10 = bytes(model.Normal10);
    s.pitch12 = bytes(model.Comprimir12);
    s.pitch15 = esc({ 'g' });
    s.pitch17 = bytes(model.Comprimir17);
    s.pitch20 = bytes(model.Comprimir20);
    s.endOfJob = bytes(model.Inicializar);
    return s;
}

QByteArray EscpSequences::style(TTipoFonte fonte) const
{
    // Plain has to come before the pitch: the custom model's default reset list itself selects a
    // pitch and would override one set earlier. Bold at pitch 17 on an Epson is thus plain, ESC P,
    // SI, ESC E.
    QByteArray out = plain;
    switch (fonte.pitch()) {
    case 10:
        out += pitch10;
        break;
    case 15:
        out += pitch15;
        break;
    case 17:
        out += pitch17;
        break;
    case 20:
        out += pitch20;
        break;
    // Pitch 12 and any pitch without a sequence of its own end here.
    default:
        out += pitch12;
        break;
    }
    if (fonte.contains(Fonte::negrito))
        out += bold;
    if (fonte.contains(Fonte::italico))
        out += italic;
    if (fonte.contains(Fonte::sublinhado))
        out += underline;
    if (fonte.contains(Fonte::expandido))
        out += doubleWidth;
    return out;
}

} // namespace Sobrela
