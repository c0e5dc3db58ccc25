#pragma once

#include <QString>

#include <string>

namespace Sobrela {

// A value on one line of tab-separated text, as the program writes it
// everywhere (the search, its exports, the report's list of texts, the
// grid's "Copiar"): a tab, carriage return, line feed and backslash become
// \t, \r, \n and \\, as "mariadb --batch" writes them, so that every value
// stays in its field and every row on its line. Every other byte, NUL
// included, is written as it is.
class TsvField
{
public:
    // Appends UTF-8 bytes escaped.
    static void append(std::string &out, const char *data, size_t length);
    static void append(std::string &out, const QString &text);
    // The text escaped, for text that stays a QString (the clipboard).
    static QString escaped(const QString &text);
};

} // namespace Sobrela
