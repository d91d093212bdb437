/*
 * Maps stored link settings to concrete values: a baud rate from an index, a serial device path
 * from a COM number and a bounded port number from text.
 */
#include "link/settings.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "core/locations.h"

int BaudRate(int baudIndex) {
    // Any index outside the table, negative ones included, gives the last entry.
    return baudIndex >= 0 && baudIndex < BAUD_RATE_COUNT ? BAUD_RATES[baudIndex]
                                                          : BAUD_RATES[BAUD_RATE_COUNT - 1];
}

QString ComPortDevice(int comPort, const QString& programDir) {
    const QString name = QString("COM%1").arg(comPort);
    for (const QString& dir : LocateFiles(programDir).comLinkDirs) {
        const QFileInfo info(QDir(dir).filePath(name));
        // A dangling alias is still the operator's choice: opening it reports the fault.
        if (info.exists() || info.isSymLink()) return info.filePath();
    }
    // Without a COM<n> entry, COM1 becomes /dev/ttyS0.
    return QString("/dev/ttyS%1").arg(comPort - 1);
}

int PortNumberValue(const QString& text) {
    int value = 0;
    for (QChar c : text.trimmed()) {
        if (!c.isDigit()) break;
        // Long input stays at 1048576; "80ab" gives 80.
        value = std::min(value * 10 + c.digitValue(), 1 << 20);  // no overflow on long input
    }
    return value;
}
