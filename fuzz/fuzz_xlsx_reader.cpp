// The .xlsx reader on arbitrary bytes: the input is a workbook or it is refused with
// EKxError; every sheet of a workbook reads to its end (or stops with EKxError), each row
// with one value per field, and reads the same rows again after a rewind.
#include "core/KXError.h"
#include "data/external/KXXlsxReader.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    try {
        kx::TKXXlsxReader book(bytes);
        for (const QString &sheet : book.ListedNames()) {
            try {
                auto table = book.OpenSheet(sheet);
                std::vector<QVariant> row;
                std::vector<std::vector<QVariant>> rows;
                while (rows.size() < 100000 && table->Next(row)) {
                    if (row.size() != table->Fields().size())
                        std::abort();
                    rows.push_back(row);
                }
                table->Rewind();
                for (const auto &r : rows)
                    if (!table->Next(row) || row != r)
                        std::abort();
            } catch (const kx::EKxError &) {
            }
        }
    } catch (const kx::EKxError &) {
    }
    return 0;
}
