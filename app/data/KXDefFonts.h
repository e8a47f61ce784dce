// The fonts offered in the main window's font box: the catalogue table DEF_FONTS, one row
// per font (ID_FONT assigned on insert, NAME the family name). The options dialog writes it;
// the options dialog and the font box read it.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace kx {

class TDM;

// One stored font.
struct TKXDefFont {
    int32_t ID = 0; // ID_FONT
    QString Name;   // NAME, as stored
};

// One entry of a list of fonts to choose from, and whether it is chosen.
struct TKXFontChoice {
    QString Name;
    bool Chosen = false;
};

// The stored fonts, ordered by name. EKxError with the database's message when the table
// cannot be read (the connection is opened first when it is closed).
std::vector<TKXDefFont> ReadDefFonts(TDM &Dm);

// True when Name is stored, in any letter case.
bool HasDefFont(const std::vector<TKXDefFont> &Fonts, const QString &Name);

// Brings the table in line with Choice, in list order: a chosen name that no row spells, in
// any letter case, is added; an entry not chosen deletes every row that spells its name in
// any case - unless the same name in another case is chosen elsewhere in the list. Rows of
// fonts the list does not hold stay. One transaction with bound values: either every
// change is written or, with EKxError carrying the database's message, none. Answers the
// number of rows added and deleted.
int WriteDefFonts(TDM &Dm, const std::vector<TKXFontChoice> &Choice);

} // namespace kx
