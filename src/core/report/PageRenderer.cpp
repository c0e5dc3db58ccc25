/*
 * Draws report pages on a painter over a fixed grid of columns and lines, and gives the paper
 * size, text area and character rectangles from the same grid, so they agree with what is drawn.
 * Each style's font is built on first use and kept with a horizontal factor that fits its
 * characters to their pitch. Callers set their own transform on the painter before drawPage, which
 * puts each font's factor in front of it and restores it at the end.
 */
#include "PageRenderer.h"

#include "PageTokens.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <mutex>

namespace Sobrela {

namespace {

// Font height: the pica type of the printer, 10 points, whose Courier is
// exactly one 12-cpi column wide a character.
constexpr int FontUnits = 100;
// The baseline sits 7 of the 9 points of a line (at 8 lines per inch) below
// its top, leaving room for descenders.
constexpr double BaselineShare = 7.0 / 9.0;

// The lowest byte is red and the third is blue: 0x0000FF is red, 0xFF0000 is blue.
QColor colourOf(TColor c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
        static_cast<int>((c >> 16) & 0xFF));
}

double units(double millimetres)
{
    return millimetres / 25.4 * PageRenderer::UnitsPerInch;
}

} // namespace

PageRenderer::PageRenderer(const ReportPages &pages)
    : m_pages(pages)
    , m_family(fontFamily(pages.settings().FonteGrafica))
{
    // This colour stands in for entries that have none of their own; drawPage looks it up for
    // clNone.
    const TColor letter = pages.settings().OpcoesPreview.CorLetraPreview;
    m_letterColour = letter == clNone ? QColor(Qt::black) : colourOf(letter);
}

QString PageRenderer::fontFamily(const QString &wanted)
{
    // Application fonts are registered for the whole process, so one attempt serves all renderers.
    // The files are only tried when the system does not already list the family.
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        if (QFontDatabase::families().contains(QStringLiteral("Liberation Mono")))
            return;
        for (const char *style : { "Regular", "Bold", "Italic", "BoldItalic" }) {
            QFontDatabase::addApplicationFont(
                QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationMono-%1.ttf")
                    .arg(QLatin1String(style)));
        }
    });
    // Read after the loading above, so that a family just added is found. If neither family exists
    // the wanted name is returned, and Qt picks a substitute.
    const QStringList families = QFontDatabase::families();
    if (families.contains(wanted, Qt::CaseInsensitive))
        return wanted;
    if (families.contains(QStringLiteral("Liberation Mono")))
        return QStringLiteral("Liberation Mono");
    return wanted;
}

QSizeF PageRenderer::paperSize() const
{
    const ReportSettings &s = m_pages.settings();
    // The paper is derived from the grid plus the margins, which are in millimetres and need
    // converting; it is not a standard format.
    return QSizeF(
        units(s.Margens.Esquerda) + s.TamanhoQteColunas * columnWidth() + units(s.Margens.Direita),
        units(s.Margens.Superior) + s.TamanhoQteLinhas * lineHeight() + units(s.Margens.Inferior));
}

QRectF PageRenderer::textArea() const
{
    const ReportSettings &s = m_pages.settings();
    return QRectF(units(s.Margens.Esquerda), units(s.Margens.Superior),
        s.TamanhoQteColunas * columnWidth(), s.TamanhoQteLinhas * lineHeight());
}

const PageRenderer::StyleFont &PageRenderer::styleFont(quint16 style)
{
    StyleFont &f = m_fonts[style];
    // The family is fixed when the renderer is made, so a font once built for a style never goes
    // out of date.
    if (f.ready)
        return f;
    const TTipoFonte fonte = TTipoFonte::fromBits(style);
    f.font = QFont(m_family);
    f.font.setStyleHint(QFont::TypeWriter);
    f.font.setFixedPitch(true);
    // A size in pixels is a size in the renderer's units, independent of the device's resolution;
    // a size in points would vary with it.
    f.font.setPixelSize(FontUnits);
    f.font.setHintingPreference(QFont::PreferNoHinting);
    f.font.setKerning(false);
    f.font.setBold(fonte.contains(Fonte::negrito));
    f.font.setItalic(fonte.contains(Fonte::italico));
    f.font.setUnderline(fonte.contains(Fonte::sublinhado));
    // Every pitch keeps the height of the type and narrows or widens its
    // characters, as the printer does.
    const double advance = QFontMetricsF(f.font).horizontalAdvance(QLatin1Char('0'));
    // If "0" advances 60 units and the style wants 50, the factor is 50 / 60, about 0.83. An
    // advance of 0 would divide by zero, so the width is then left alone.
    f.scaleX = advance > 0 ? fonte.drawnWidth() * columnWidth() / advance : 1;
    f.ready = true;
    return f;
}

void PageRenderer::drawPage(
    QPainter &painter, int page, const PageTokens &tokens, int firstLine, int lastLine)
{
    const ReportSettings &s = m_pages.settings();
    lastLine = std::min(lastLine, s.TamanhoQteLinhas);
    const QTransform base = painter.worldTransform();
    const QRectF area = textArea();
    const double baseline = area.top() + lineHeight() * BaselineShare;
    double scale = 1;
    // No style equals -1, so the first entry drawn always sets its font. The colour needs a
    // separate flag because 0 is a valid colour, black.
    int style = -1;
    TColor colour = 0;
    bool colourSet = false;
    const qsizetype end = m_pages.pageEnd(page);
    for (qsizetype i = m_pages.pageBegin(page); i < end; ++i) {
        const ReportPages::Entry &e = m_pages.entry(i);
        if (e.line < firstLine)
            continue;
        if (e.line > lastLine)
            break; // entries run in order of line
        if (e.style != style) {
            const StyleFont &f = styleFont(e.style);
            painter.setFont(f.font);
            if (f.scaleX != scale) {
                scale = f.scaleX;
                // Built anew from the caller's transform each time; multiplying the current one
                // would pile up the factors of successive styles.
                painter.setWorldTransform(QTransform::fromScale(scale, 1) * base);
            }
            style = e.style;
        }
        if (!colourSet || e.color != colour) {
            painter.setPen(e.color == clNone ? m_letterColour : colourOf(e.color));
            colour = e.color;
            colourSet = true;
        }
        const double x = area.left() + (e.column - 1) * columnWidth();
        const double y = baseline + (e.line - 1) * lineHeight();
        // The transform multiplies x by the factor again, so it is divided out here: at 0.5, a
        // text meant for 300 is drawn at 600 and lands on 300. The vertical position is not
        // stretched and needs no such step.
        painter.drawText(QPointF(x / scale, y), tokens.apply(m_pages.text(e)));
    }
    // GraphicPrint sets its transform once and draws page after page, so a factor left behind
    // would distort the next page.
    painter.setWorldTransform(base);
}

QRectF PageRenderer::characterRect(
    const ReportPages::Entry &entry, qsizetype from, qsizetype count) const
{
    // The start column is counted in grid columns, but the characters after it in the style's own
    // width. For column 3 and from 4, the rectangle begins two columns plus four character widths
    // into the text area.
    const double width = entry.fonte().drawnWidth() * columnWidth();
    const QRectF area = textArea();
    return QRectF(area.left() + (entry.column - 1) * columnWidth() + from * width,
        area.top() + (entry.line - 1) * lineHeight(), count * width, lineHeight());
}

} // namespace Sobrela
