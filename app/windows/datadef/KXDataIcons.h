// The pictures of the define-data window: one per field kind (0..7), then a main table (8),
// a linked table (9) and a filter (10), drawn by the program, so they follow no theme.
#pragma once

#include <QIcon>

namespace kx {

enum : int { IconMainTable = 8, IconLinkedTable = 9, IconFilter = 10, IconCount = 11 };

// The picture of Index (0..IconCount-1); an empty icon for any other index.
QIcon DataIcon(int Index);
// The same picture with a red cross at its lower right: the delete buttons'.
QIcon DeleteIcon(int Index);

} // namespace kx
