#include "LookupComboBox.h"

#include "core/search/LookupListModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>

namespace Sobrela {

LookupComboBox::LookupComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false);
    // The list drops down below the box, not over it as a menu would, so
    // that it shows its number of rows.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    view()->parentWidget()->installEventFilter(this);
}

void LookupComboBox::setListSource(LookupListModel *source)
{
    m_source = source;
    setModel(source);
}

QString LookupComboBox::keyValue() const
{
    return currentIndex() < 0 ? QString() : currentData(LookupListModel::KeyRole).toString();
}

void LookupComboBox::setKeyValue(const QString &key)
{
    setCurrentIndex(m_source ? m_source->rowOfKey(key) : -1);
}

void LookupComboBox::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const bool typing = !text.isEmpty() && text.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!typing) {
        QComboBox::keyPressEvent(event);
        return;
    }
    // Letters typed in quick succession make one beginning of a name.
    if (!m_lastKey.isValid() || m_lastKey.elapsed() > QApplication::keyboardInputInterval())
        m_typed.clear();
    m_lastKey.start();
    m_typed += text;
    for (int row = 0; row < count(); ++row) {
        if (itemText(row).startsWith(m_typed, Qt::CaseInsensitive)) {
            setCurrentIndex(row);
            break;
        }
    }
    event->accept();
}

bool LookupComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view()->parentWidget() && event->type() == QEvent::Hide)
        Q_EMIT closeUp();
    return QComboBox::eventFilter(watched, event);
}

} // namespace Sobrela
