#pragma once

#include <QString>

namespace Sobrela {

// A text from the data (a salesperson's name) as part of a file name that
// stays in the folder it is written to, on every system: accents folded to
// plain ASCII letters, every other character but letters, digits, "-" and
// "." turned into "_" (path separators and control characters among them),
// runs of "_" made one, no dot or "_" at either end, at most MaxLength
// characters; empty when nothing is left.
class SafeFileName
{
public:
    static constexpr int MaxLength = 60;

    static QString fromText(const QString &text);
};

} // namespace Sobrela
