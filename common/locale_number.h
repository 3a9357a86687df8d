#pragma once

#include <QString>
#include <optional>

namespace virelo {

// Numbers in labels and boxes: the shortest decimal text in the user's
// locale (0.005 with the locale's decimal sign, 20 without decimals), never
// in exponent form (200000, not 2e+05).
QString NumberText(double value);

// A number typed into a box, read in the user's locale (the C locale's
// form is accepted too). Nothing when the text holds no finite number.
std::optional<double> ParseNumber(const QString& text);

}  // namespace virelo
