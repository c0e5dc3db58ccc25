#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>

namespace Sobrela {

// Types the path into the dialog's file name box and accepts, as a user
// would. selectFile() does not fill the box while it has the focus, and
// whether it has it yet depends on how fast the dialog came up.
inline void chooseFile(QFileDialog *dialog, const QString &path)
{
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (name)
        name->setText(path);
    else
        dialog->selectFile(path);
    static_cast<QDialog *>(dialog)->accept();
}

} // namespace Sobrela
