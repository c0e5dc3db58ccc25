#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>

namespace Sobrela {

// Attaches a QAbstractItemModelTester, reporting through Qt Test, to root if
// it is a model and to every model among its descendants (a window's models,
// the combo boxes' own included). Each tester is the model's child, so it
// checks the model for as long as the model lives; a model gets one tester
// however often this is called.
inline void attachModelTesters(QObject *root)
{
    QList<QAbstractItemModel *> models = root->findChildren<QAbstractItemModel *>();
    if (auto *model = qobject_cast<QAbstractItemModel *>(root))
        models.prepend(model);
    for (QAbstractItemModel *model : std::as_const(models)) {
        if (!model->findChild<QAbstractItemModelTester *>(QString(), Qt::FindDirectChildrenOnly))
            new QAbstractItemModelTester(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
    }
}

} // namespace Sobrela
