/*
 * Reduces free text to one file name part in three steps: decompose the letters, map each
 * remaining character, then trim the ends and cut to length.
 */
#include "SafeFileName.h"

namespace Sobrela {

QString SafeFileName::fromText(const QString &text)
{
    // Compatibility decomposition splits "ç" into "c" and a combining mark,
    // and "ﬁ" into "fi"; the marks are dropped.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString name;
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_Enclosing)
            continue;
        const char16_t u = c.unicode();
        const bool plain = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')
            || (u >= u'0' && u <= u'9') || u == u'-' || u == u'.';
        const QChar next = plain ? c : QChar(u'_');
        // "José / Ana." first becomes "Jose_Ana.", the blank, slash and blank sharing one "_", and
        // trim then drops the final dot.
        if (next == u'_' && name.endsWith(u'_'))
            continue;
        name += next;
    }
    const auto trim = [&name] {
        while (!name.isEmpty() && (name.front() == u'.' || name.front() == u'_'))
            name.remove(0, 1);
        while (!name.isEmpty() && (name.back() == u'.' || name.back() == u'_'))
            name.chop(1);
    };
    trim();
    if (name.size() > MaxLength) {
        name.truncate(MaxLength);
        // The cut can leave a "." or "_" as the new last character, so the ends are trimmed again.
        trim();
    }
    return name;
}

} // namespace Sobrela
