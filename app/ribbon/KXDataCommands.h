// The database commands of the ribbon's Data page: a dated backup copy of the label-data
// database, the restore of a copy over it, and its compaction. Each asks and reports through
// the prompts seam; none raises.
#pragma once

namespace kx {

class TDM;
class TKXCustomLab;
struct TOpcions;

// Asks "Copy Database?"; on Yes copies the database to the next free dated name in the
// backup folder and says so, or says why it could not. True when the copy was made.
bool CopyDataExecute(TDM &Dm, const TOpcions &Options);

// Chooses a copy (starting in the backup folder), refuses a file that is not a label-data
// database or is the database itself, asks, makes a backup of the database in use (stopping
// when that fails), closes every connection, writes the copy over the database and loads
// the catalogue into Lab again. True when the database was replaced.
bool RecoverDataExecute(TDM &Dm, TKXCustomLab &Lab, const TOpcions &Options);

// Compacts the database under a busy cursor, closes the connection, opens the tables again
// and says so; on failure shows the compacting error. True on success.
bool CompactExecute(TDM &Dm, const TOpcions &Options);

} // namespace kx
