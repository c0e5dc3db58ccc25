/*
 * Turns a grid's layout into comma-separated lists of whole numbers in a settings group, and back.
 * The constructor restores first and connects to layoutChanged afterwards, so restoring does not
 * trigger a save. The static save() and load() work on whatever QSettings they are given and must
 * agree on key names and encodings. The grid is the store's parent and so outlives it.
 */
#include "GridLayoutStore.h"

#include <QSettings>

#include <algorithm>

namespace Sobrela {

namespace {

// An empty list becomes an empty text, which numbers() reads back as an empty list.
QString joined(const std::vector<int> &numbers)
{
    QStringList parts;
    for (int n : numbers)
        parts << QString::number(n);
    return parts.join(QLatin1Char(','));
}

// Whole numbers separated by commas; nothing when one of them is not.
std::optional<std::vector<int>> numbers(const QString &text)
{
    std::vector<int> result;
    // Splitting an empty text would give one empty part, which is not a number and would make the
    // list count as broken.
    if (text.isEmpty())
        return result;
    for (const QString &part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int n = part.toInt(&ok);
        if (!ok)
            return std::nullopt;
        result.push_back(n);
    }
    return result;
}

} // namespace

GridLayoutStore::GridLayoutStore(DataGrid *grid, const QString &key)
    : QObject(grid)
    , m_grid(grid)
    , m_key(key)
{
    QSettings settings = GridLayoutStore::userSettings();
    if (const std::optional<DataGrid::Layout> saved = load(settings, key))
        grid->setLayout(*saved);
    // qOverload<> picks the save() without arguments; the static one has the same name.
    connect(grid, &DataGrid::layoutChanged, this, qOverload<>(&GridLayoutStore::save));
}

QSettings GridLayoutStore::userSettings()
{
    // An INI file on every system, in the user's own folder (on Windows
    // %APPDATA%/Sobrela rather than the registry): one format to read and
    // to keep aside in tests.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Sobrela"),
        QStringLiteral("Sobrela"));
}

void GridLayoutStore::save()
{
    QSettings settings = GridLayoutStore::userSettings();
    save(m_grid->layout(), settings, m_key);
}

void GridLayoutStore::save(const DataGrid::Layout &layout, QSettings &settings, const QString &key)
{
    settings.beginGroup(key);
    settings.setValue(QStringLiteral("ordem"), joined(layout.order));
    settings.setValue(QStringLiteral("larguras"), joined(layout.widths));
    std::vector<int> shown(layout.shown.begin(), layout.shown.end());
    settings.setValue(QStringLiteral("visiveis"), joined(shown));
    std::vector<int> groups;
    // The sign carries the direction, shifted by one because column 0 has no negative: 3
    // descending is stored as -4, 0 descending as -1.
    for (const auto &[column, descending] : layout.groups)
        groups.push_back(descending ? -column - 1 : column);
    settings.setValue(QStringLiteral("grupos"), joined(groups));
    // "2,1" is column 2 descending; "-1,0" is no sort.
    settings.setValue(
        QStringLiteral("ordenacao"), joined({ layout.sortColumn, layout.sortDescending ? 1 : 0 }));
    settings.endGroup();
}

// Returns nothing only when the order key is missing. A list that is absent or unreadable leaves
// its part of the layout empty or at its default, and the others still count.
std::optional<DataGrid::Layout> GridLayoutStore::load(QSettings &settings, const QString &key)
{
    settings.beginGroup(key);
    // A list written by hand without quotes reads as a list of texts.
    const auto read = [&settings](const char *name) {
        const QVariant value = settings.value(QLatin1String(name));
        return numbers(value.typeId() == QMetaType::QStringList
                ? value.toStringList().join(QLatin1Char(','))
                : value.toString());
    };
    const bool saved = settings.contains(QStringLiteral("ordem"));
    const auto order = read("ordem");
    const auto widths = read("larguras");
    const auto shown = read("visiveis");
    const auto groups = read("grupos");
    const auto sort = read("ordenacao");
    // The group is left before the early return, so the caller gets the settings back as they
    // were.
    settings.endGroup();
    if (!saved)
        return std::nullopt;

    DataGrid::Layout layout;
    // An order is taken only when it names every column once.
    if (order) {
        // Sorted, a full order must read 0, 1, 2 and so on: "2,0,1" passes, "0,0,2" fails at its
        // second place. The grid's column count is not known here, so a shorter order passes too.
        std::vector<int> sorted = *order;
        std::sort(sorted.begin(), sorted.end());
        bool permutation = true;
        for (size_t i = 0; i < sorted.size(); ++i)
            permutation &= sorted[i] == static_cast<int>(i);
        if (permutation)
            layout.order = *order;
    }
    if (widths)
        layout.widths = *widths;
    if (shown) {
        for (int s : *shown)
            layout.shown.push_back(s != 0);
    }
    if (groups) {
        // Undoes the encoding of save(): -4 becomes column 3, descending.
        for (int g : *groups)
            layout.groups.emplace_back(g < 0 ? -g - 1 : g, g < 0);
    }
    // A list of any other length leaves the default, no sort column.
    if (sort && sort->size() == 2) {
        layout.sortColumn = (*sort)[0];
        layout.sortDescending = (*sort)[1] != 0;
    }
    return layout;
}

} // namespace Sobrela
