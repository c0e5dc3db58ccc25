#pragma once

#include <QApplication>
#include <QObject>
#include <QTest>
#include <QWidget>

#include <memory>

namespace Sobrela {

// A window's control (or query, or model) found by its name, the name of its
// member in the window.
template <typename T> T *control(const QObject *form, const char *name)
{
    T *found = form->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("%s has no %s", form->metaObject()->className(), name);
    return found;
}

template <typename T> T *control(const QObject &form, const char *name)
{
    return control<T>(&form, name);
}

template <typename T, typename Form> T *control(const std::unique_ptr<Form> &form, const char *name)
{
    return control<T>(form.get(), name);
}

// The window of type T among the top-level widgets, null when there is none:
// a window that closed and was freed is no longer found.
template <typename T> T *topLevel()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (T *found = qobject_cast<T *>(widget))
            return found;
    }
    return nullptr;
}

} // namespace Sobrela
