// The reader process's walk of an .xls workbook's compound file and BIFF8 records (named
// ranges, boolean and error cells, the longest shared text) on arbitrary bytes: every input
// is read without a fault, and every range it gives lies inside what a sheet holds.
#include "XlsStructure.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    zxr::TXlsStructure s;
    s.Load(std::string_view(reinterpret_cast<const char *>(Data), Size));
    for (const zxr::TXlsRange &r : s.Ranges())
        if (r.Row1 > r.Row2 || r.Col1 > r.Col2 || r.Col2 >= zxr::Biff8Columns || r.Row2 >= zxr::Biff8Rows)
            std::abort();
    for (const std::string &sheet : s.SheetNames())
        for (const auto &[key, flag] : s.Flags(sheet))
            if (key >= zxr::Biff8Rows * zxr::Biff8Columns)
                std::abort();
    return 0;
}
