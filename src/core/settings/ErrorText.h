#pragma once

#include <QString>

#include <exception>

namespace Sobrela {

// The texts of the error box, shared by the program and its command-line companion.
class ErrorText
{
public:
    // The message with a full stop added when its last character has a higher
    // code than "." (a letter or a digit, but not a closing parenthesis).
    static QString boxText(const QString &message);
    // The message for an error that is none of the program's own: lack of
    // memory in the user's words, anything else with the library's text.
    static QString unexpected(const std::exception &error);
    // The program's title: the executable's file name up to its first ".",
    // with every letter after the first in lower case.
    static QString programTitle(const QString &executablePath);
};

} // namespace Sobrela
