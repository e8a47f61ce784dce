#include "settings/KXOpcions.h"

namespace kx {

TOpcions &Opcions()
{
    static TOpcions options;
    return options;
}

} // namespace kx
