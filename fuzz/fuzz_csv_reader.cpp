// The CSV and text reader on arbitrary bytes, with each of the five separators. Every input
// reads without a fault; the record-offset index agrees with reading record after record
// (same count, and each indexed offset starts the same record); no record is read twice;
// reading a record straight into strings used again (as the dataset does) gives the same
// texts; and an input of ASCII reads as the rules the reader states, followed here byte by
// byte, read it.
#include "core/KXError.h"
#include "data/external/KXCsvReader.h"

#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The records of Bytes by the rules the reader states, one byte at a time.
std::vector<QStringList> ReadByTheRules(const char *P, size_t N, char Sep)
{
    std::vector<QStringList> records;
    auto eol = [](char c) { return c == '\r' || c == '\n'; };
    size_t i = 0;
    for (;;) {
        while (i < N && eol(P[i]))
            ++i;
        if (i >= N)
            return records;
        QStringList record;
        for (;;) {
            QByteArray field;
            if (P[i] == '"') {
                for (++i; i < N; ++i) {
                    if (P[i] != '"') {
                        field += P[i];
                    } else if (i + 1 < N && P[i + 1] == '"') {
                        field += '"';
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                }
            }
            while (i < N && P[i] != Sep && !eol(P[i]))
                field += P[i++];
            record << QString::fromLatin1(field);
            if (i < N && P[i] == Sep) {
                if (++i >= N || eol(P[i])) {
                    record << QString();
                    break;
                }
                continue;
            }
            break;
        }
        records.push_back(record);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const char *bytes = reinterpret_cast<const char *>(Data);
    // The first byte picks the separator; the rest is the file.
    if (Size == 0)
        return 0;
    static const char separators[] = {',', ';', '.', ':', '\t'};
    const QChar sep = QLatin1Char(separators[Data[0] % 5]);
    kx::TKXCsvReader reader(bytes + 1, int64_t(Size - 1), sep);
    std::vector<int64_t> starts;
    std::vector<QStringList> records;
    int64_t pos = reader.FirstRecord();
    QStringList fields;
    std::vector<QString> texts; // kept from record to record, as the dataset keeps its values
    for (;;) {
        int64_t before = pos;
        // Where this record really starts (past empty lines) is where a skip lands after
        // the one before; the index keeps that offset.
        int64_t probe = pos;
        if (!reader.ReadRecord(pos, fields))
            break;
        if (pos <= before || fields.isEmpty())
            std::abort(); // no progress, or a record without a field
        records.push_back(fields);
        starts.push_back(probe);
        int64_t skip = probe;
        if (!reader.SkipRecord(skip) || skip != pos)
            std::abort(); // skipping and reading disagree
        // Into strings kept from the record before, with one more target than fields (left
        // as it was) and every third one passed over.
        texts.resize(size_t(fields.size()) + 1);
        std::vector<QString *> into;
        for (size_t i = 0; i < texts.size(); ++i)
            into.push_back(i % 3 == 2 ? nullptr : &texts[i]);
        const QString beyond = texts.back();
        int64_t direct = probe;
        if (reader.ReadFields(direct, into.data(), into.size()) != size_t(fields.size()) || direct != pos)
            std::abort();
        for (size_t i = 0; i < size_t(fields.size()); ++i)
            if (into[i] && texts[i] != fields[qsizetype(i)])
                std::abort(); // the dataset's way of reading disagrees
        if (texts.back() != beyond)
            std::abort();
        if (records.size() > Size + 1)
            std::abort();
    }
    if (reader.RecordCount() != int64_t(records.size()))
        std::abort();
    if (std::all_of(bytes + 1, bytes + Size, [](char c) { return uchar(c) < 0x80; })) {
        const std::vector<QStringList> ruled = ReadByTheRules(bytes + 1, Size - 1, char(sep.unicode()));
        if (ruled != records)
            std::abort(); // the reader and its rules disagree
    }
    for (size_t i = 0; i < records.size(); ++i) {
        int64_t at = reader.RecordOffset(int64_t(i));
        QStringList again;
        if (!reader.ReadRecord(at, again) || again != records[i])
            std::abort();
    }
    return 0;
}
