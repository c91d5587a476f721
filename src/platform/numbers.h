#pragma once
// The one rule for "a text that reads as a number", used everywhere a setting, a file
// field or an entry field is read as a number.
//
// Whole number: optional leading blanks, an optional '+' or '-', one or more decimal digits,
// nothing after them (so "59 " and "5a" do not read, " 59" and "+5" do), within 64 bits.
// Real number: optional blanks around, optional sign, digits with at most one '.', an
// optional exponent; '.' is the only decimal separator.
#include <QString>
#include <QStringView>
#include <optional>

namespace zvk {

std::optional<qint64> toWholeNumber(QStringView text);
std::optional<int> toInt32(QStringView text);
// A TCP/UDP port: a whole number from 1 to 65535.
std::optional<quint16> toPort(QStringView text);
std::optional<double> toReal(QStringView text);

// "General" formatting: up to 15 significant digits, '.' separator, no trailing zeros,
// no exponent for ordinary magnitudes ("43.021", "-5.958", "0", "0.5").
QString formatGeneral(double value);

// Half-to-even rounding to a whole number. Never converts what has no whole number (that
// would be undefined): a value that is not finite gives 0, one beyond the 64-bit range
// the nearest end of it.
qint64 roundHalfEven(double value);

// Sums and products that stop at the ends of the 64-bit range instead of overflowing.
qint64 saturatingAdd(qint64 a, qint64 b);
qint64 saturatingMul(qint64 a, qint64 b);

} // namespace zvk
