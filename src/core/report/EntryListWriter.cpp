#include "EntryListWriter.h"

#include "core/common/Error.h"
#include "PageTokens.h"
#include "ReportPages.h"

#include <QIODevice>

namespace Sobrela {

namespace {

void appendEscaped(QByteArray &out, const QByteArray &text)
{
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

} // namespace

void EntryListWriter::write(const ReportPages &pages, const PageTokens &tokens, QIODevice &device)
{
    QByteArray chunk;
    auto flush = [&] {
        if (device.write(chunk) != chunk.size())
            throw Error(
                QStringLiteral("Não foi possível gravar a lista: %1").arg(device.errorString()));
        chunk.clear();
    };
    for (qsizetype i = 0; i < pages.entryCount(); ++i) {
        const ReportPages::Entry &e = pages.entry(i);
        chunk += QByteArray::number(e.page) + '\t' + QByteArray::number(e.line) + '\t'
            + QByteArray::number(e.column) + '\t' + e.fonte().names().toLatin1() + '\t'
            + TextPlacement::letter(e.alignment) + '\t';
        appendEscaped(chunk, tokens.apply(pages.text(e)).toUtf8());
        chunk += '\n';
        if (chunk.size() > (1 << 16))
            flush();
    }
    flush();
}

} // namespace Sobrela
