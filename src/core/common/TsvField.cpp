/*
 * Escapes values for tab-separated text; the byte version does the work, and the QString versions
 * convert to UTF-8 and go through it.
 */
#include "TsvField.h"

namespace Sobrela {

void TsvField::append(std::string &out, const char *data, size_t length)
{
    // Most values hold nothing to escape: they go in as one piece.
    const char *const end = data + length;
    // Start of the stretch not yet copied. For "a", tab, "b" the loop appends "a", then the two
    // characters \t, and moves this to "b", which the append after the loop adds.
    const char *plain = data;
    for (const char *p = data; p != end; ++p) {
        const char *escape;
        switch (*p) {
        case '\t':
            escape = "\\t";
            break;
        case '\r':
            escape = "\\r";
            break;
        case '\n':
            escape = "\\n";
            break;
        case '\\':
            escape = "\\\\";
            break;
        default:
            continue;
        }
        out.append(plain, p);
        out.append(escape, 2);
        plain = p + 1;
    }
    out.append(plain, end);
}

void TsvField::append(std::string &out, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    append(out, bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString TsvField::escaped(const QString &text)
{
    std::string out;
    append(out, text);
    return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()));
}

} // namespace Sobrela
