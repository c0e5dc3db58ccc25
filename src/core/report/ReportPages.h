#pragma once

#include "ReportSettings.h"
#include "TColor.h"
#include "TextPlacement.h"
#include "TTipoFonte.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace Sobrela {

// The pages of one report: every placed text as an entry (page, line, start
// column, style, alignment, colour and the text itself), with the settings the
// report was laid out for. Entries arrive page by page (a page number never
// goes back) and are kept in order of page, line and column.
//
// Storage is sized for large reports: an entry is a 20-byte record in blocks
// of fixed size, and the texts lie back to back as UTF-8 in shared blocks of
// up to 1 MiB, so a text costs its bytes plus its record. Tokens such as
// "&page&" are stored as placed; they are replaced when the pages are drawn.
class ReportPages
{
public:
    using Alignment = TextPlacement::Alignment;

    struct Entry
    {
        quint32 textRef; // text block (12 bits) and offset in it (20 bits)
        quint16 textBytes;
        quint16 page;
        quint16 line;
        quint16 style; // TTipoFonte bits
        TColor color;
        quint8 column;
        Alignment alignment;

        TTipoFonte fonte() const { return TTipoFonte::fromBits(style); }
    };

    static constexpr int MaxPage = 9999;
    static constexpr int MaxLine = 999;
    static constexpr int MaxColumn = 255; // what a record holds; the page may allow fewer
    static constexpr int MaxTextBytes = 0xFFFF; // longer texts are cut

    explicit ReportPages(const ReportSettings &settings = ReportSettings());

    const ReportSettings &settings() const { return m_settings; }

    // Appends a text. The caller has checked page, line and column against the
    // limits above and keeps pages in non-decreasing order; an empty text is
    // not stored. A text of more than 65535 UTF-8 bytes is cut before the
    // character that would cross that length.
    void add(int page, int line, int column, TTipoFonte style, Alignment alignment, TColor color,
        QStringView text);
    void addUtf8(int page, int line, int column, TTipoFonte style, Alignment alignment,
        TColor color, QByteArrayView utf8);

    qsizetype entryCount() const { return m_count; }
    // The highest page number that holds a text; 0 for an empty report.
    int lastPage() const { return m_lastPage; }
    // The entries of a page are those from pageBegin to pageEnd (exclusive);
    // a page without texts, or outside 1..lastPage(), has none.
    qsizetype pageBegin(int page) const;
    qsizetype pageEnd(int page) const;

    const Entry &entry(qsizetype index) const
    {
        return m_blocks[static_cast<size_t>(index >> EntryBlockShift)]
                       [static_cast<size_t>(index & (EntryBlockSize - 1))];
    }
    QByteArrayView utf8(const Entry &e) const
    {
        const QByteArray &block = m_texts[e.textRef >> TextOffsetBits];
        return QByteArrayView(block.constData() + (e.textRef & TextOffsetMask), e.textBytes);
    }
    QString text(const Entry &e) const { return QString::fromUtf8(utf8(e)); }

    // Orders the entries of every page that was filled out of order by line
    // and column (texts at the same place keep their order), and gives back
    // spare capacity. Called when the report is closed or loaded.
    void finish();

    // Bytes held by the entries and texts (capacity, not just use).
    size_t bytesHeld() const;
    // Bytes of the texts themselves.
    size_t textBytes() const { return m_textBytes; }

    // Same settings that shape the pages, same entries and texts.
    bool operator==(const ReportPages &other) const;
    bool operator!=(const ReportPages &other) const { return !(*this == other); }

private:
    static constexpr int EntryBlockShift = 12;
    static constexpr qsizetype EntryBlockSize = qsizetype(1) << EntryBlockShift;
    static constexpr int TextOffsetBits = 20;
    static constexpr quint32 TextOffsetMask = (1u << TextOffsetBits) - 1;
    static constexpr qsizetype TextBlockSize = qsizetype(1) << TextOffsetBits;
    static constexpr size_t MaxTextBlocks = size_t(1) << (32 - TextOffsetBits);

    Entry &entryAt(qsizetype index)
    {
        return m_blocks[static_cast<size_t>(index >> EntryBlockShift)]
                       [static_cast<size_t>(index & (EntryBlockSize - 1))];
    }
    // Room for `bytes` more text bytes in the last block; returns its index.
    size_t reserveText(qsizetype bytes);
    void append(int page, int line, int column, TTipoFonte style, Alignment alignment, TColor color,
        quint32 textRef, qsizetype bytes);

    ReportSettings m_settings;
    std::vector<std::vector<Entry>> m_blocks;
    std::vector<QByteArray> m_texts;
    std::vector<qsizetype> m_pageBegin; // index = page number; [0] unused
    std::vector<int> m_unorderedPages;
    qsizetype m_count = 0;
    size_t m_textBytes = 0;
    int m_lastPage = 0;
};

} // namespace Sobrela
