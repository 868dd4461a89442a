#pragma once
// A value read from a cell as text, as the imports take it.

#include <QString>
#include <QVariant>

namespace printing
{

// Untrimmed: numbers without a fraction as integers ("4512"), dates as
// dd.mm.yyyy, dates with a time as dd.mm.yyyy hh:mm:ss, anything else as it
// stands; a null value empty.
QString valueText(const QVariant& value);

} // namespace printing
