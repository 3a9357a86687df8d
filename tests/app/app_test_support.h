#pragma once

#include <gtest/gtest.h>

#include <QObject>
#include <QString>

namespace virelo::testing {

// A control of a window by its name, as tests and screenshots find it.
template <typename Widget>
Widget& Find(QObject& window, const char* name) {
    Widget* found = window.findChild<Widget*>(QString::fromLatin1(name));
    if (found == nullptr) {
        ADD_FAILURE() << "no control named " << name;
        std::abort();
    }
    return *found;
}

}  // namespace virelo::testing
