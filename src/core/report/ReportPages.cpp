/*
 * Stores the placed texts of one report and hands them back in order. add and addUtf8 put the
 * UTF-8 bytes in the last text block, then append writes a fixed-size entry that points at them
 * through textRef. append also keeps the index of where each page begins and notes the pages whose
 * texts arrived out of order; finish sorts just those. Pages must therefore arrive in
 * non-decreasing order, and finish must run before anyone relies on line and column order.
 */
#include "ReportPages.h"

#include "core/common/Error.h"

#include <algorithm>
#include <cstring>

namespace Sobrela {

namespace {

// Writes `text` as UTF-8 at `out` (room for 3 bytes a UTF-16 unit) and returns
// the end. A lone surrogate becomes U+FFFD.
char *encodeUtf8(QStringView text, char *out)
{
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    while (p != end) {
        char32_t c = *p++;
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
            continue;
        }
        if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
            continue;
        }
        // Two surrogates make one character, and the second is consumed here too. For D83D DE00
        // the sum is 0x10000 + 0xF400 + 0x200 = 0x1F600, written as 4 bytes, which is less than
        // the 6 allowed for two units.
        if (c >= 0xD800 && c <= 0xDBFF && p != end && *p >= 0xDC00 && *p <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
            *out++ = static_cast<char>(0xF0 | (c >> 18));
            *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The length of the longest prefix of at most `limit` bytes that does not
// split a character.
qsizetype cutUtf8(const char *bytes, qsizetype length, qsizetype limit)
{
    if (length <= limit)
        return length;
    qsizetype cut = limit;
    // bytes[cut] is the first byte left out. While it is a continuation byte (10xxxxxx) the cut
    // lies inside a character. With a limit of 65535 and a three-byte character starting at 65534,
    // the cut steps back once to 65534 and drops that character whole.
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

} // namespace

ReportPages::ReportPages(const ReportSettings &settings)
    : m_settings(settings)
{ }

size_t ReportPages::reserveText(qsizetype bytes)
{
    // A text never spans two blocks, since utf8() returns one contiguous view. A text has at most
    // 65535 bytes, so a new block can always take it. Offsets stay below 2^20 and fit the low bits
    // of textRef.
    if (m_texts.empty() || m_texts.back().size() + bytes > TextBlockSize) {
        // The block index has 12 bits in textRef, so 4096 blocks is the limit. The check comes
        // before any change, so the pages stay as they were when this throws.
        if (m_texts.size() == MaxTextBlocks)
            throw Error(QStringLiteral("O relatório excede o tamanho máximo."));
        m_texts.emplace_back();
        m_texts.back().reserve(std::max<qsizetype>(bytes, 4096));
    }
    QByteArray &block = m_texts.back();
    const qsizetype needed = block.size() + bytes;
    if (needed > block.capacity()) {
        // Grow by doubling, but never beyond the block size, so that the
        // spare room stays a fraction of what the texts use.
        block.reserve(std::min(std::max(needed, 2 * block.capacity()), TextBlockSize));
    }
    return m_texts.size() - 1;
}

void ReportPages::add(int page, int line, int column, TTipoFonte style, Alignment alignment,
    TColor color, QStringView text)
{
    if (text.isEmpty())
        return;
    // Beyond 21845 UTF-16 units the worst case no longer fits the 16-bit length, though the real
    // length may. Such a text is converted first, and addUtf8 cuts it by its true size.
    if (text.size() * 3 > MaxTextBytes) {
        addUtf8(page, line, column, style, alignment, color, text.toString().toUtf8());
        return;
    }
    const size_t blockIndex = reserveText(text.size() * 3);
    QByteArray &block = m_texts[blockIndex];
    const qsizetype offset = block.size();
    // Opens room for the worst case, encodes straight into the block without a temporary, then
    // shrinks the block to what was written. The next text starts right behind this one.
    block.resize(offset + text.size() * 3);
    char *start = block.data() + offset;
    const qsizetype bytes = encodeUtf8(text, start) - start;
    block.resize(offset + bytes);
    append(page, line, column, style, alignment, color,
        static_cast<quint32>(blockIndex << TextOffsetBits) | static_cast<quint32>(offset), bytes);
}

void ReportPages::addUtf8(int page, int line, int column, TTipoFonte style, Alignment alignment,
    TColor color, QByteArrayView utf8)
{
    const qsizetype bytes = cutUtf8(utf8.data(), utf8.size(), MaxTextBytes);
    if (bytes == 0)
        return;
    const size_t blockIndex = reserveText(bytes);
    QByteArray &block = m_texts[blockIndex];
    const qsizetype offset = block.size();
    block.append(utf8.data(), bytes);
    append(page, line, column, style, alignment, color,
        static_cast<quint32>(blockIndex << TextOffsetBits) | static_cast<quint32>(offset), bytes);
}

void ReportPages::append(int page, int line, int column, TTipoFonte style, Alignment alignment,
    TColor color, quint32 textRef, qsizetype bytes)
{
    Q_ASSERT(page >= m_lastPage && page >= 1 && page <= MaxPage);
    Q_ASSERT(line >= 1 && line <= MaxLine && column >= 1 && column <= MaxColumn);
    // Entries are found by shifting and masking their index, which works only if every block but
    // the last holds exactly 4096. A new one is therefore started when the count is a multiple of
    // 4096.
    if ((m_count & (EntryBlockSize - 1)) == 0) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(static_cast<size_t>(EntryBlockSize));
    }
    if (page > m_lastPage) {
        // Skipped pages get the same start as the new one, which makes them empty. Going from page
        // 2 with 10 entries stored to page 5 sets the starts of 3, 4 and 5 to 10, so pageEnd(3)
        // equals pageBegin(3).
        m_pageBegin.resize(static_cast<size_t>(page) + 1, m_count);
        m_lastPage = page;
    } else if (m_count > 0) {
        // Comparing with the previous entry is enough, because a page that is out of order has at
        // least one step backwards between neighbours. Pages never go back, so looking at the last
        // noted page keeps each one from being listed twice.
        const Entry &last = entryAt(m_count - 1);
        if (line < last.line || (line == last.line && column < last.column)) {
            if (m_unorderedPages.empty() || m_unorderedPages.back() != page)
                m_unorderedPages.push_back(page);
        }
    }
    Entry e;
    e.textRef = textRef;
    e.textBytes = static_cast<quint16>(bytes);
    e.page = static_cast<quint16>(page);
    e.line = static_cast<quint16>(line);
    e.style = style.bits();
    e.color = color;
    e.column = static_cast<quint8>(column);
    e.alignment = alignment;
    m_blocks.back().push_back(e);
    ++m_count;
    m_textBytes += static_cast<size_t>(bytes);
}

qsizetype ReportPages::pageBegin(int page) const
{
    if (page < 1 || page > m_lastPage)
        return 0;
    return m_pageBegin[static_cast<size_t>(page)];
}

qsizetype ReportPages::pageEnd(int page) const
{
    if (page < 1 || page > m_lastPage)
        return 0;
    // The last page has no successor in m_pageBegin; its end moves with every entry added.
    return page == m_lastPage ? m_count : m_pageBegin[static_cast<size_t>(page) + 1];
}

void ReportPages::finish()
{
    std::vector<Entry> page;
    for (int p : m_unorderedPages) {
        const qsizetype begin = pageBegin(p);
        const qsizetype end = pageEnd(p);
        page.clear();
        for (qsizetype i = begin; i < end; ++i)
            page.push_back(entryAt(i));
        // Works on a copy because the page may spread over several entry blocks. Only entries
        // move, and they stay within the page's range, so m_pageBegin and the text offsets remain
        // valid.
        std::stable_sort(page.begin(), page.end(), [](const Entry &a, const Entry &b) {
            return a.line != b.line ? a.line < b.line : a.column < b.column;
        });
        for (qsizetype i = begin; i < end; ++i)
            entryAt(i) = page[static_cast<size_t>(i - begin)];
    }
    m_unorderedPages.clear();
    if (!m_texts.empty())
        m_texts.back().squeeze();
    if (!m_blocks.empty())
        m_blocks.back().shrink_to_fit();
}

size_t ReportPages::bytesHeld() const
{
    size_t bytes = m_blocks.capacity() * sizeof(std::vector<Entry>)
        + m_texts.capacity() * sizeof(QByteArray) + m_pageBegin.capacity() * sizeof(qsizetype);
    for (const auto &block : m_blocks)
        bytes += block.capacity() * sizeof(Entry);
    for (const QByteArray &block : m_texts)
        bytes += static_cast<size_t>(block.capacity());
    return bytes;
}

bool ReportPages::operator==(const ReportPages &other) const
{
    const ReportSettings &a = m_settings;
    const ReportSettings &b = other.m_settings;
    if (a.TamanhoQteLinhas != b.TamanhoQteLinhas || a.TamanhoQteColunas != b.TamanhoQteColunas
        || a.TamanhoQteLPP != b.TamanhoQteLPP || a.TitulodoRelatorio != b.TitulodoRelatorio
        || m_count != other.m_count || m_lastPage != other.m_lastPage)
        return false;
    for (qsizetype i = 0; i < m_count; ++i) {
        const Entry &x = entry(i);
        const Entry &y = other.entry(i);
        // Texts are compared by their bytes and not by textRef: add reserves for the worst case
        // and may start a new block sooner than addUtf8, so equal reports can store the same text
        // at different places.
        if (x.page != y.page || x.line != y.line || x.column != y.column || x.style != y.style
            || x.color != y.color || x.alignment != y.alignment || utf8(x) != other.utf8(y))
            return false;
    }
    return true;
}

} // namespace Sobrela
