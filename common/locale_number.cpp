#include "common/locale_number.h"

#include <QLocale>
#include <cmath>

namespace virelo {

QString NumberText(double value) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> ParseNumber(const QString& text) {
    QString trimmed = text.trimmed();
    bool ok = false;
    double value = QLocale().toDouble(trimmed, &ok);
    if (ok)
        return value;
    value = QLocale::c().toDouble(trimmed, &ok);
    if (ok)
        return value;
    return std::nullopt;
}

}  // namespace virelo
