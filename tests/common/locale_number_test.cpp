/*
 * Checks that NumberText writes a double in plain digits with the default QLocale's decimal
 * separator and no grouping, and that ParseNumber reads that text back to exactly the same double.
 */
#include "common/locale_number.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace virelo {
namespace {

TEST(NumberText, TheShortestDecimalNeverInExponentForm) {
    struct Case {
        double value;
        const char* c;
        const char* italian;
    };
    const Case cases[] = {
        {20, "20", "20"},
        {0.005, "0.005", "0,005"},
        {200000, "200000", "200000"},
        {1e-7, "0.0000001", "0,0000001"},
        {0.5, "0.5", "0,5"},
        {123456789, "123456789", "123456789"},
    };
    QLocale before;
    for (const Case& c : cases) {
        QLocale::setDefault(QLocale::c());
        EXPECT_EQ(NumberText(c.value), QString::fromLatin1(c.c));
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        EXPECT_EQ(NumberText(c.value), QString::fromLatin1(c.italian));
        EXPECT_EQ(ParseNumber(NumberText(c.value)), c.value);
    }
    // The default locale is shared by the whole process, so later tests would otherwise run in
    // Italian.
    QLocale::setDefault(before);
}

}  // namespace
}  // namespace virelo
