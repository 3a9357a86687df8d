// The standard and Qt Core headers the libraries that use Qt include most,
// compiled once per build. A file still includes what it uses; this only
// spares the compiler reading these again for every file.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
