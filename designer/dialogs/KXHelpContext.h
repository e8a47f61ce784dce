// Context help of a control: the number of its help topic, carried as the dynamic property
// HelpContextProperty (an int above 0). F1 in the control, or in a child of it, opens that
// topic; the program decides how (the main window installs the handler).
#pragma once

namespace kx::designer {

inline constexpr char HelpContextProperty[] = "HelpContext";

// The printer box of the printer chooser.
inline constexpr int HelpContextPrinter = 4;

} // namespace kx::designer
