/*
 * Writes and reads numbers in the default QLocale, with the C locale as the second try when
 * reading.
 */
#include "common/locale_number.h"

#include <QLocale>
#include <cmath>

namespace virelo {

QString NumberText(double value) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Fixed notation: 200000, never 2e+05.
    return locale.toString(value, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> ParseNumber(const QString& text) {
    QString trimmed = text.trimmed();
    bool ok = false;
    // The user's locale comes first: a text that both can read keeps the user's meaning.
    double value = QLocale().toDouble(trimmed, &ok);
    if (ok)
        return value;
    value = QLocale::c().toDouble(trimmed, &ok);
    if (ok)
        return value;
    return std::nullopt;
}

}  // namespace virelo
