#pragma once

#include <QIcon>

namespace Sobrela {

// The pictures of the edit dialog's two buttons, drawn here so the program
// ships no image files: a diskette for storing, a red cross for leaving.
class ButtonPictures
{
public:
    static QIcon save();
    static QIcon cancel();
};

} // namespace Sobrela
