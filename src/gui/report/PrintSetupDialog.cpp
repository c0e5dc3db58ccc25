/*
 * Lets the user edit a print setup through a form without touching the caller's object until the
 * choice has proved printable. The constructor builds the controls and then fills them from the
 * setup; accept() reads them into a copy, tries that copy out, and assigns it back only if nothing
 * was thrown. The setup is held by reference, so it must outlive the dialog. Combo boxes for
 * family and parity carry the enum value as item data, and both directions go by that data, not by
 * the position in the list.
 */
#include "PrintSetupDialog.h"

#include "core/common/Error.h"
#include "core/report/ReportSettings.h"
#include "core/settings/ErrorText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Sobrela {

namespace {

// The families offered, in the order of the combo box. One left out here would not be found by
// findData(), which then gives -1 and leaves the box with nothing selected.
constexpr PrinterFamily Families[] = { PrinterFamily::Graphic, PrinterFamily::Epson,
    PrinterFamily::Rima, PrinterFamily::Hp, PrinterFamily::Custom, PrinterFamily::Roll };

// Gives the widget back with its own type, so that it can be made, named and stored in its member
// in one expression.
template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// A page count below 1 is raised to 1, which keeps the clamp of the current page valid (its upper
// bound may not be under its lower) and gives the page check at least one page to work with.
PrintSetupDialog::PrintSetupDialog(PrintSetup &setup, const QStringList &printers, int pageCount,
    const ReportSettings &settings, QWidget *parent)
    : QDialog(parent)
    , m_setup(setup)
    , m_pageCount(std::max(pageCount, 1))
    , m_mapping(settings.Mapeamento)
{
    setWindowTitle(settings.CaptionSetup);
    setModal(true);
    buildControls(printers);
    showSetup();
}

void PrintSetupDialog::buildControls(const QStringList &printers)
{
    auto *layout = new QVBoxLayout(this);

    auto *printerBox = new QGroupBox(QStringLiteral("Impressora"), this);
    auto *printerForm = new QFormLayout(printerBox);
    m_printer = named(new QComboBox(printerBox), "impressora");
    m_printer->addItems(printers);
    // A stored printer that is not among those listed is added at the top, so that opening the
    // dialog and accepting it does not silently switch to another printer.
    if (!m_setup.printer.isEmpty() && !printers.contains(m_setup.printer))
        m_printer->insertItem(0, m_setup.printer);
    m_printer->setMinimumContentsLength(32);
    m_family = named(new QComboBox(printerBox), "modelo");
    for (PrinterFamily family : Families)
        m_family->addItem(PrinterMapping::familyName(family), int(family));
    printerForm->addRow(QStringLiteral("&Nome:"), m_printer);
    printerForm->addRow(QStringLiteral("&Modelo:"), m_family);
    layout->addWidget(printerBox);
    // A printer picked by name brings the family its name gives; the user
    // may still choose another.
    connect(m_printer, &QComboBox::textActivated, this, [this](const QString &name) {
        // textActivated comes only from a choice the user makes, so filling the form in
        // showSetup() does not replace the stored family with the one derived from the name.
        m_family->setCurrentIndex(
            m_family->findData(int(PrinterMapping::familyOf(name, m_mapping))));
    });

    auto *row = new QHBoxLayout;
    auto *pagesBox = new QGroupBox(QStringLiteral("Páginas"), this);
    auto *pagesGrid = new QGridLayout(pagesBox);
    // The three page choices share one parent, which is what makes Qt treat them as exclusive:
    // checking one unchecks the others.
    m_all = named(
        new QRadioButton(QStringLiteral("&Todas (%1)").arg(m_pageCount), pagesBox), "todas");
    // Only the caption is clamped, not the stored page: with 5 pages, a current page of 0 reads as
    // 1 and one of 9 reads as 5.
    m_current
        = named(new QRadioButton(QStringLiteral("Página &atual (%1)")
                                     .arg(std::clamp(m_setup.pages.currentPage, 1, m_pageCount)),
                    pagesBox),
            "atual");
    m_list = named(new QRadioButton(QStringLiteral("&Páginas:"), pagesBox), "lista");
    m_pages = named(new QLineEdit(pagesBox), "paginas");
    m_pages->setPlaceholderText(QStringLiteral("ex.: 1,3-5"));
    m_pages->setToolTip(QStringLiteral("Números e intervalos separados por vírgulas, como 1,3-5"));
    // textEdited is emitted for the user's typing but not for setText(), so showing a stored list
    // does not move the choice away from all pages or the current one.
    connect(m_pages, &QLineEdit::textEdited, m_list, [this] { m_list->setChecked(true); });
    m_parity = named(new QComboBox(pagesBox), "paridade");
    m_parity->addItem(QStringLiteral("Todas as páginas"), int(PageSelection::Parity::All));
    m_parity->addItem(QStringLiteral("Só as ímpares"), int(PageSelection::Parity::Odd));
    m_parity->addItem(QStringLiteral("Só as pares"), int(PageSelection::Parity::Even));
    auto *parityLabel = new QLabel(QStringLiteral("&Imprimir:"), pagesBox);
    // A form layout ties a row's label to its field by itself, but a grid does not; without the
    // buddy the label's Alt shortcut would lead nowhere.
    parityLabel->setBuddy(m_parity);
    pagesGrid->addWidget(m_all, 0, 0, 1, 2);
    pagesGrid->addWidget(m_current, 1, 0, 1, 2);
    pagesGrid->addWidget(m_list, 2, 0);
    pagesGrid->addWidget(m_pages, 2, 1);
    pagesGrid->addWidget(parityLabel, 3, 0);
    pagesGrid->addWidget(m_parity, 3, 1);
    row->addWidget(pagesBox, 3);

    auto *copiesBox = new QGroupBox(QStringLiteral("Cópias"), this);
    auto *copiesLayout = new QVBoxLayout(copiesBox);
    auto *copiesForm = new QFormLayout;
    m_copies = named(new QSpinBox(copiesBox), "copias");
    // The spin box also bounds what showSetup() puts in: a stored count of 0 is shown as 1, and 1
    // is what chosen() then reads back.
    m_copies->setRange(1, 999);
    copiesForm->addRow(QStringLiteral("Número de &cópias:"), m_copies);
    copiesLayout->addLayout(copiesForm);
    m_collate = named(new QCheckBox(QStringLiteral("A&grupar cópias"), copiesBox), "agrupar");
    m_reverse = named(new QCheckBox(QStringLiteral("&Ordem inversa"), copiesBox), "inversa");
    copiesLayout->addWidget(m_collate);
    copiesLayout->addWidget(m_reverse);
    copiesLayout->addStretch(1);
    row->addWidget(copiesBox, 2);
    layout->addLayout(row);

    auto *bottom = new QHBoxLayout;
    m_preview = named(new QCheckBox(QStringLiteral("&Visualizar"), this), "visualizar");
    m_preview->setToolTip(
        QStringLiteral("Mostrar os próximos relatórios na tela antes de imprimir"));
    bottom->addWidget(m_preview);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Imprimir"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &PrintSetupDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PrintSetupDialog::reject);
    bottom->addWidget(buttons, 1);
    layout->addLayout(bottom);
}

void PrintSetupDialog::showSetup()
{
    const PageSelection &p = m_setup.pages;
    // findText() gives -1 for a name not in the list, as when the setup names no printer yet; that
    // becomes index 0, the first printer. With an empty list nothing is selected.
    m_printer->setCurrentIndex(std::max(m_printer->findText(m_setup.printer), 0));
    // Without a printer of its own yet, the setup takes the first one listed.
    const PrinterFamily family = m_setup.printer.isEmpty() && m_printer->count() > 0
        ? PrinterMapping::familyOf(m_printer->currentText(), m_mapping)
        : m_setup.family;
    m_family->setCurrentIndex(m_family->findData(int(family)));
    switch (p.range) {
    case PageSelection::Range::All:
        m_all->setChecked(true);
        break;
    case PageSelection::Range::Current:
        m_current->setChecked(true);
        break;
    case PageSelection::Range::List:
        m_list->setChecked(true);
        break;
    }
    // The list is filled in whatever the range is, so a list typed earlier is still there when the
    // user turns back to it.
    m_pages->setText(p.list);
    m_parity->setCurrentIndex(m_parity->findData(int(p.parity)));
    m_copies->setValue(p.copies);
    m_collate->setChecked(p.collate);
    m_reverse->setChecked(p.reverse);
    m_preview->setChecked(m_setup.preview);
}

PrintSetup PrintSetupDialog::chosen() const
{
    // Starting from a copy keeps the values that have no control here, such as the current page.
    PrintSetup s = m_setup;
    s.printer = m_printer->currentText();
    s.family = PrinterFamily(m_family->currentData().toInt());
    PageSelection &p = s.pages;
    // All pages is the fallback when neither of the other two buttons is checked.
    p.range = m_list->isChecked() ? PageSelection::Range::List
        : m_current->isChecked()  ? PageSelection::Range::Current
                                  : PageSelection::Range::All;
    p.list = m_pages->text();
    p.parity = PageSelection::Parity(m_parity->currentData().toInt());
    p.copies = m_copies->value();
    p.collate = m_collate->isChecked();
    p.reverse = m_reverse->isChecked();
    s.preview = m_preview->isChecked();
    return s;
}

void PrintSetupDialog::accept()
{
    const PrintSetup s = chosen();
    QString problem;
    try {
        // Called only for what it throws; the resulting order is dropped. The caller works it out
        // again when it prints.
        s.printOrder(m_pageCount);
    } catch (const Error &error) {
        problem = error.message();
    } catch (const std::exception &error) {
        problem = ErrorText::unexpected(error);
    }
    if (!problem.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, windowTitle(), problem, QMessageBox::Ok, this);
        box.exec();
        // Puts the cursor in the page list with its text selected, so that typing replaces it.
        // With another range chosen the list plays no part, and the focus is left alone.
        if (m_list->isChecked()) {
            m_pages->setFocus();
            m_pages->selectAll();
        }
        return;
    }
    // Assigned before the base call, so that whoever learns of the acceptance finds the new setup
    // in place.
    m_setup = s;
    QDialog::accept();
}

} // namespace Sobrela
