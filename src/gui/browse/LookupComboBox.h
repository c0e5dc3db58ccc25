#pragma once

#include <QComboBox>
#include <QElapsedTimer>

namespace Sobrela {

class LookupListModel;

// A selector over a lookup list (the main window's salesperson selector):
// it shows the list field of the chosen row and keeps the key field as its
// key value. While its list is closed, Up and Down choose the row before or
// after, and typing the first letters of an entry chooses the first entry,
// in list order, that begins with them (regardless of case); neither opens
// the list. closeUp() is raised whenever its list closes, chosen or not.
class LookupComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit LookupComboBox(QWidget *parent = nullptr);

    void setListSource(LookupListModel *source);
    LookupListModel *listSource() const { return m_source; }

    // The key field of the shown row as decimal text; empty with none.
    QString keyValue() const;
    // Shows the row with that key; none when the list has no such key.
    void setKeyValue(const QString &key);

Q_SIGNALS:
    void closeUp();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    LookupListModel *m_source = nullptr;
    QString m_typed;
    QElapsedTimer m_lastKey;
};

} // namespace Sobrela
