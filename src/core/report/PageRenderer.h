#pragma once

#include "ReportPages.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>

#include <array>

class QPainter;

namespace Sobrela {

class PageTokens;

// Draws the pages of a report as the printer would print them: each text at
// its line and start column, a character of pitch p being 12/p columns wide
// (twice that with expandido), in Courier New or, where the system lacks it,
// its metric-compatible substitute Liberation Mono, with bold, italic and
// underline. The preview, the PDF export and printing share it.
//
// Coordinates are in units of 1/720 inch (UnitsPerInch) from the top left of
// the paper, margins included; the caller maps them onto its device. The
// paper itself is the caller's to paint.
class PageRenderer
{
public:
    static constexpr double UnitsPerInch = 720;

    explicit PageRenderer(const ReportPages &pages);

    const ReportPages &pages() const { return m_pages; }

    // The paper: the text area (columns x lines) and the margins around it.
    QSizeF paperSize() const;
    QRectF textArea() const;
    double columnWidth() const { return UnitsPerInch / ReportSettings::ColunasPorPolegada; }
    double lineHeight() const { return UnitsPerInch / m_pages.settings().linesPerInch(); }

    // Draws the texts of one page that lie on lines firstLine..lastLine, with
    // the tokens replaced. Texts on lines below the page's last line fall off
    // the paper and are not drawn. The painter's transform is restored.
    void drawPage(QPainter &painter, int page, const PageTokens &tokens, int firstLine = 1,
        int lastLine = ReportPages::MaxLine);

    // The cell of characters [from, from + count) of a text as drawn (for
    // highlighting a match).
    QRectF characterRect(const ReportPages::Entry &entry, qsizetype from, qsizetype count) const;

    // The family the pages are drawn in: the wanted one when the system has
    // it, else Liberation Mono (loaded from its files when no font
    // configuration lists it).
    static QString fontFamily(const QString &wanted);

private:
    struct StyleFont
    {
        QFont font;
        double scaleX = 1;
        bool ready = false;
    };
    const StyleFont &styleFont(quint16 style);

    const ReportPages &m_pages;
    QString m_family;
    QColor m_letterColour;
    std::array<StyleFont, 1u << TTipoFonte::FlagCount> m_fonts;
};

} // namespace Sobrela
