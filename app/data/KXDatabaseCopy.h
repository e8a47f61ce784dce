// Copies of the label-data database: dated backups and the restore of one over the
// database in use.
//
// Both go through SQLite's online backup API on connections of their own, so a copy is one
// consistent state of the database even while another connection writes to it (a plain file
// copy of a live database can catch half a transaction, and would leave a journal or WAL
// file beside the database to be applied to whatever file is put there). The copy runs on a
// worker thread while the calling thread keeps the windows painting; a backup is written
// under a temporary name and renamed into place, so a failed copy leaves no file behind.
#pragma once

#include <QDate>
#include <QString>

#include <chrono>

namespace kx {

// The name of the next backup of DataFile ("zantor_data.db") in Folder on Day:
// "<base>_D_M_Y.db", or when that exists "<base>_D_M_Y_1.db", "_2", ... (day, month and
// four-digit year without leading zeros). The full path.
QString BackupFileName(const QString &Folder, const QString &DataFile, const QDate &Day = QDate::currentDate());

// Copies the database Source to the new file Target (whose folder is made when missing).
// EKxError with the reason (the folder cannot be made, the name is taken, the disk is full,
// Source is no database ...); no Target is left behind then. Stale partial copies of earlier
// backups of Source in Target's folder are removed first (RemoveStalePartialCopies).
void BackupDatabase(const QString &Source, const QString &Target);

// A copy is written as "<backup name>.<8 hex digits>.partial" beside its target, with SQLite's
// "<...>.partial-journal" beside it while it is written, and renamed into place once whole; a
// copy killed meanwhile leaves both for ever. A partial copy unwritten this long was left so.
inline constexpr std::chrono::seconds StalePartialAge{60};
// Removes from Folder the partial copies, and their journals, of backups of DataFile
// ("zantor_data.db": "zantor_data_D_M_Y[_n].db.<hex>.partial[-journal]") that are regular files
// not written for Age; younger ones may be another instance's copy under way, and no other
// file is touched. Answers how many went.
int RemoveStalePartialCopies(const QString &Folder, const QString &DataFile, std::chrono::seconds Age = StalePartialAge);

// Why Backup cannot replace Database; empty when it can: it must be an SQLite database that
// holds the program's catalogue and passes SQLite's quick check, and not Database itself.
QString RestoreProblem(const QString &Backup, const QString &Database);

// Writes the content of Backup over the database file Database through a connection to it
// (so a journal left beside Database is dealt with by SQLite first and never applied to the
// new content). Every other connection to Database should be closed. EKxError with the
// reason; Database is unchanged then unless the write itself failed midway.
void RestoreDatabase(const QString &Backup, const QString &Database);

} // namespace kx
