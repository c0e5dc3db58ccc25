#pragma once

#include "TColor.h"

#include <QString>

// The settings of the report engine that shape the pages and how they are
// drawn. The defaults are the engine's configuration in this program: pages
// of 88 lines by 96 columns at 8 lines and 12 characters per inch, portrait,
// Courier New (or its metric-compatible substitute), 5 mm margins, white
// paper and black letters. A report keeps a copy of them from its Abrir on.
class ReportSettings
{
public:
    enum class LinhasPorPolegada { Seis = 6, Oito = 8 };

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

    int linesPerInch() const { return static_cast<int>(TamanhoQteLPP); }
    // The printed area, in inches.
    double textWidthInches() const { return double(TamanhoQteColunas) / ColunasPorPolegada; }
    double textHeightInches() const { return double(TamanhoQteLinhas) / linesPerInch(); }
};
