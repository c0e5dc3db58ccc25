#pragma once

#include "ImpressoraPersonalizada.h"
#include "PrinterMapping.h"
#include "TColor.h"

#include <QString>
#include <QStringList>

namespace Sobrela {

// The settings of the report engine that shape the pages and how they are
// drawn. The defaults are the engine's configuration in this program: pages
// of 88 lines by 96 columns at 8 lines and 12 characters per inch, portrait,
// Courier New (or its metric-compatible substitute), 5 mm margins, white
// paper and black letters. A report keeps a copy of them from its Abrir on.
// The printing settings below them are read when a report is printed; the
// printer, its family and the preview option are the starting values of the
// engine's PrintSetup, which holds the choices of the run.
class ReportSettings
{
public:
    enum class LinhasPorPolegada { Seis = 6, Oito = 8 };
    // Text output to a printer: accented letters as such (code page 850) or
    // without their accents.
    enum class Acentos { Transliterate, SemAcento };

    struct MarginsMm
    {
        double Esquerda = 5; // millimetres
        double Direita = 5;
        double Superior = 5;
        double Inferior = 5;
    };

    struct PreviewOptions
    {
        QString CaptionPreview = QStringLiteral("Relatório");
        int PreviewZoom = 100; // percent
        TColor CorPapelPreview = clWhite;
        TColor CorLetraPreview = clBlack;
        bool Preview = true; // Fechar shows the preview; else it prints at once
        bool MostrarSETUP = true; // printing from the preview asks first
    };

    // The column is one character of the default pitch.
    static constexpr int ColunasPorPolegada = 12;

    int TamanhoQteLinhas = 88;
    int TamanhoQteColunas = 96;
    LinhasPorPolegada TamanhoQteLPP = LinhasPorPolegada::Oito;
    QString FonteGrafica = QStringLiteral("Courier New");
    bool ReduzParaCaber = true; // printing scales a page down to fit, never up
    MarginsMm Margens;
    QString TitulodoRelatorio = QStringLiteral("Relatório");
    PreviewOptions OpcoesPreview;

    Acentos Acentuacao = Acentos::Transliterate;
    // The family taken when no system printer is known.
    PrinterFamily Impressora = PrinterFamily::Epson;
    QStringList Mapeamento = PrinterMapping::defaultLines();
    Sobrela::ImpressoraPersonalizada ImpressoraPersonalizada;
    int NumerodeCopias = 1;
    bool MostrarProgresso = true;
    QString CaptionSetup = QStringLiteral("Relatório");

    int linesPerInch() const { return static_cast<int>(TamanhoQteLPP); }
    // The printed area, in inches.
    double textWidthInches() const { return double(TamanhoQteColunas) / ColunasPorPolegada; }
    double textHeightInches() const { return double(TamanhoQteLinhas) / linesPerInch(); }
};

} // namespace Sobrela
