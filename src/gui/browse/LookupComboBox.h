#pragma once

#include <QComboBox>
#include <QElapsedTimer>

namespace Sobrela {

class LookupListModel;

// A selector over a list query (the salesperson selector
// DBLookupComboBox1): it shows the list field of the chosen row, keeps the
// key field as its key value and keeps the query positioned on the row it
// shows. While its list is closed, Up and Down choose the row before or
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
    // Shows the row with that key and positions the list on it.
    void setKeyValue(const QString &key);

Q_SIGNALS:
    void closeUp();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(int row);

    LookupListModel *m_source = nullptr;
    QString m_typed;
    QElapsedTimer m_lastKey;
};

} // namespace Sobrela
