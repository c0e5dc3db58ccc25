#pragma once

#include "DataGrid.h"

#include <QObject>
#include <QString>

#include <optional>

class QSettings;

namespace Sobrela {

// A grid's layout kept per user in the settings (QSettings): restored when
// the store is made, saved again at every change the user makes. A saved
// layout that does not fit the grid's columns is taken as far as it fits.
class GridLayoutStore : public QObject
{
    Q_OBJECT
public:
    // `key` names the grid among the program's grids.
    GridLayoutStore(DataGrid *grid, const QString &key);

    // The user's settings file that the layouts are kept in.
    static QSettings userSettings();
    static void save(const DataGrid::Layout &layout, QSettings &settings, const QString &key);
    static std::optional<DataGrid::Layout> load(QSettings &settings, const QString &key);

private:
    void save();

    DataGrid *m_grid;
    QString m_key;
};

} // namespace Sobrela
