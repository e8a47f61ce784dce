// Small pieces the label properties dialog's pages share (not for other dialogs).
#pragma once

#include <cstdint>

class QLabel;
class QWidget;

namespace kx::designer {

class TKxSpinEditFloat;

namespace proplab {

// A number field named Name within Min..Max (Max equal to Min: no upper limit); a count
// has no decimals and a step of 1.
TKxSpinEditFloat *NumberField(QWidget *Parent, const char *Name, long double Min, long double Max, bool Count);
// A caption for Buddy.
QLabel *Caption(QWidget *Parent, QWidget *Buddy, const char *Name);
// The field's number when its text reads as one (a half-typed "" or "-" does not), held to
// the field's limits.
bool FieldNumber(const TKxSpinEditFloat *Edit, long double &Value);
// A number of FieldNumber as a whole number (rounded half away from zero).
int32_t WholeNumber(long double Value);

} // namespace proplab
} // namespace kx::designer
