/*
 * Shows each of the ribbon's four pages in turn, waits fifty milliseconds, and saves the window's
 * picture.
 */
#include "RibbonWindow.h"
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
TEST(Scratch, Grab)
{
    zt::RibbonWindow w;
    for (int i = 0; i < 4; ++i) {
        w.Ribbon->Pages()->setCurrentIndex(i);
        QTest::qWait(50);
        w.Window->grab().save(QString("/tmp/ribbon_page%1.png").arg(i));
    }
}
