// The cups-pdf test queue's output: where its PDF files land, waiting for a job's file, and
// running poppler's tools on it.
#pragma once

#include "SymbolDecode.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace zt {

// The queue this test run's set-up made (scripts/test-printer.sh writes its name into the
// file ZANTOR_TEST_QUEUE_FILE); empty when the set-up has not run.
QString TestQueueName();
inline const QString CupsQueue = TestQueueName();

// Standard output of Program, empty when it fails or takes over 30 s.
QString RunTool(const QString &Program, const QStringList &Args);
// The folder cups-pdf writes the test queue's files into (the set-up's second line).
QString CupsOutputFolder();
// The newest PDF in Folder written after Since, once pdfinfo reads it whole. The wait follows
// the test queue's jobs: while one is still pending or printing on a working queue (a loaded
// machine, other users' jobs ahead of it) it goes on, up to ten minutes; TimeoutMs counts only
// once the queue holds no unfinished job. It ends at once when the print system shows the file
// cannot come: the scheduler stopped, the queue gone or stopped. Empty then, and Reason (when
// given) says what the print system reported.
QString WaitForPdf(const QString &Folder, const QDateTime &Since, int TimeoutMs, QString *Reason = nullptr);
// Every job the print system knows for Queue (pending, printing and completed), one line
// each as lpstat lists them: a job that reached the queue is in it from then on.
QStringList QueueJobs(const QString &Queue);
// Page Page (from 1) of Pdf in grey at 254 dpi (10 pixels to the millimetre), through
// pdftoppm into Prefix + ".pgm"; Smooth false draws without anti-aliasing. An empty image
// when pdftoppm fails.
GreyImage RenderPdfPage(const QString &Pdf, int Page, const QString &Prefix, bool Smooth = true);

} // namespace zt
