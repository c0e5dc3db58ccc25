#pragma once

class QFile;

namespace Sobrela {

// The process's standard output as a device for the command-line writers:
// unbuffered, so that a failed write shows at once, and in binary, so that
// printer bytes and files reach it unchanged (Windows would otherwise turn
// every line feed into a carriage return and a line feed).
class StandardOutput
{
public:
    // Opens it into `file`; throws Error when it cannot.
    static void open(QFile &file);
    // Sets the standard output and error streams up for text in UTF-8 with
    // line feeds, the same bytes on every system: a console shows UTF-8 (on
    // Windows it is switched to it), and a file or a pipe gets what the Linux
    // program writes. Called once, before anything is written.
    static void useUtf8Streams();
    // Whether standard output is a pipe whose reader has gone, as when the
    // output goes through "head": a normal end for a command-line tool.
    static bool readerHasGone();
};

} // namespace Sobrela
