// Label files for the benchmarks that open or preview labels: a 100 x 60 mm label of Count
// elements, a quarter each of single-line texts, rectangles, lines and Code 128 barcodes,
// spread over the label in a seeded pattern, saved to File.
#pragma once

#include "document/KXBaseLab.h"
#include "elements/KXBarCode.h"
#include "elements/KXShapes.h"
#include "elements/KXText.h"

#include <QString>

inline void WriteMixedLabel(const QString &File, int Count)
{
    using namespace kx;
    TKXCustomLab lab;
    lab.NewLabel();
    lab.Measure()->SetLabelSizeMM(100, 60);
    lab.Measure()->SetLabelName(QStringLiteral("%1 elements").arg(Count));
    lab.SetUnReIni(0);
    TKXUnnamedElements unnamed(lab); // each is named below
    for (int i = 0; i < Count; ++i) {
        const int32_t x = 200 + (i * 397) % 8600, y = 200 + (i * 211) % 5000;
        TKXElement *e = nullptr;
        switch (i % 4) {
        case 0: {
            auto *t = lab.NewElement<TKXText>();
            t->SetText(QStringLiteral("Article %1").arg(i + 1));
            e = t;
            break;
        }
        case 1: {
            auto *r = lab.NewElement<TKXRect>();
            r->SetP1(x, y);
            r->SetP2(x + 900, y + 500);
            e = r;
            break;
        }
        case 2: {
            auto *l = lab.NewElement<TKXLine>();
            l->SetP1(x, y);
            l->SetP2(x + 1200, y + 300);
            e = l;
            break;
        }
        default: {
            auto *b = lab.NewElement<TKXBarCode>();
            b->SetBarCode(QStringLiteral("ITEM%1").arg(i, 6, 10, QLatin1Char('0')));
            e = b;
            break;
        }
        }
        e->SetID(QStringLiteral("E%1").arg(i + 1));
        if (i % 4 == 0 || i % 4 == 3)
            e->SetP1(x, y);
    }
    lab.SaveLabel(File);
}
