// The program's side of the reader process (zantor-extreader, built beside the program):
// .xls workbooks and Access databases are read there, and their rows come back over a pipe.
// A reader that ends without finishing (a crash), or that stays silent longer than the
// deadline (a hang), is stopped and costs an EKxError, never the program.
#pragma once

#include "data/external/KXAdoDataSet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

namespace kx {

class TKXReaderProcess {
public:
    // Starts the reader with Arguments; File names the file in messages.
    TKXReaderProcess(const QStringList &Arguments, const QString &File);
    // Stops the reader when it still runs.
    ~TKXReaderProcess();
    TKXReaderProcess(const TKXReaderProcess &) = delete;
    TKXReaderProcess &operator=(const TKXReaderProcess &) = delete;

    // The next frame ('N', 'F', 'R'); false after the end frame. An error frame, a reader
    // that ended early or fell silent raise EKxError.
    bool Next(char &Tag, QByteArray &Payload);

    // The reader program: ZANTOR_EXTREADER when set, else "zantor-extreader" in the
    // program's folder or the folder above it (the tests' programs sit one below).
    static QString Program();
    // Longest silence of a reader before it is stopped, in milliseconds (15 s).
    static int Deadline();
    static void SetDeadline(int Milliseconds);

private:
    bool Fill(qint64 Bytes);

    std::unique_ptr<QProcess> FProcess;
    QString FFile;
    QByteArray FBuffer;
    bool FDone = false;
};

// The sheets of an .xls file as listed, or the tables of an .mdb file, through the reader.
QStringList ProcessListTables(TKXExtFileType Kind, const QString &File);
// A reader of one sheet or table through the reader process.
std::unique_ptr<TKXExtTableReader> ProcessOpenTable(TKXExtFileType Kind, const QString &File, const QString &Table);

} // namespace kx
