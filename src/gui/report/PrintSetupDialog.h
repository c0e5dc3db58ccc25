#pragma once

#include "core/report/PrintSetup.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace Sobrela {

class ReportSettings;

// The print setup dialog, captioned with the settings' CaptionSetup: the
// printer and its family, all pages, the current page or a list of pages
// and ranges, only odd or even pages, copies, collation, reverse order and
// "&Visualizar" (the preview of later reports). It edits a PrintSetup and
// writes it back only when accepted with a choice that gives pages to print;
// a page list that does not parse is told in a message and the dialog stays.
//
// Controls by object name, for tests: impressora, modelo, todas, atual,
// lista, paginas, paridade, copias, agrupar, inversa, visualizar.
class PrintSetupDialog : public QDialog
{
    Q_OBJECT
public:
    PrintSetupDialog(PrintSetup &setup, const QStringList &printers, int pageCount,
        const ReportSettings &settings, QWidget *parent = nullptr);

    void accept() override;

private:
    void buildControls(const QStringList &printers);
    void showSetup();
    PrintSetup chosen() const;

    PrintSetup &m_setup;
    const int m_pageCount;
    const QStringList m_mapping;
    QComboBox *m_printer = nullptr;
    QComboBox *m_family = nullptr;
    QRadioButton *m_all = nullptr;
    QRadioButton *m_current = nullptr;
    QRadioButton *m_list = nullptr;
    QLineEdit *m_pages = nullptr;
    QComboBox *m_parity = nullptr;
    QSpinBox *m_copies = nullptr;
    QCheckBox *m_collate = nullptr;
    QCheckBox *m_reverse = nullptr;
    QCheckBox *m_preview = nullptr;
};

} // namespace Sobrela
