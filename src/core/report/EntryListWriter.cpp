/*
 * Writes each placed text of a report as one tab-separated line, composed in the buffer of a
 * BufferedWriter that passes the bytes on to the device.
 */
#include "EntryListWriter.h"

#include "core/common/BufferedWriter.h"
#include "core/common/TsvField.h"
#include "core/money/DisplayBytes.h"
#include "PageTokens.h"
#include "ReportPages.h"

#include <QIODevice>

#include <string>

namespace Sobrela {

void EntryListWriter::write(const ReportPages &pages, const PageTokens &tokens, QIODevice &device)
{
    BufferedWriter output(device, QStringLiteral("Não foi possível gravar a lista: %1"));
    std::string &out = output.buffer();
    for (qsizetype i = 0; i < pages.entryCount(); ++i) {
        const ReportPages::Entry &e = pages.entry(i);
        DisplayBytes::appendInteger(out, e.page);
        out += '\t';
        DisplayBytes::appendInteger(out, e.line);
        out += '\t';
        DisplayBytes::appendInteger(out, e.column);
        out += '\t';
        out += e.fonte().names().toLatin1().toStdString();
        out += '\t';
        out += TextPlacement::letter(e.alignment);
        out += '\t';
        // Tokens are replaced before the escaping, so a tab or line break brought in by a
        // replacement is escaped too and cannot split the line.
        TsvField::append(out, tokens.apply(pages.text(e)));
        out += '\n';
        output.lineDone();
    }
    // Text may still be waiting in the buffer after the last line, so the flush has to follow the
    // loop.
    output.flush();
}

} // namespace Sobrela
