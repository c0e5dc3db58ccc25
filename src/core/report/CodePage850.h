#pragma once

#include <QByteArray>
#include <QString>

namespace Sobrela {

// Text for dot-matrix printers in code page 850, the page the office's Epson
// family printers are set to. A character the page cannot hold is printed
// without its accent where that leaves a character it holds ("ŵ" as "w"),
// else as "?". Control characters never reach the printer as such: a text is
// data, and an ESC inside a customer's name must not become a command.
class CodePage850
{
public:
    enum class Accents {
        Keep, // accented letters printed as accented letters
        Strip, // accents removed: "Ação" as "Acao"
    };

    static QByteArray encode(const QString &text, Accents accents = Accents::Keep);
    static QString decode(const QByteArray &bytes);
    static QString stripAccents(const QString &text);
};

} // namespace Sobrela
