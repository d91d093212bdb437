/*
 * Builds the record file's bytes and writes them to disk. The header holds an optional panel line
 * and the column names, and each later line holds one measurement frame's eleven values in column
 * order. WriteTo serves both append and replace, and after a short write or failed flush it cuts
 * the file back to its earlier size. RecordTimeOf splits an interval times a count of values into
 * whole units, and RecordTimeText turns them into text.
 */
#include "files/recordfile.h"

#include <QFile>
#include <QStringList>
#include <cmath>

// The header begins with an empty line. The panel line is written only for a non-empty id, and a
// blank line separates the title from the column names.
QByteArray RecordHeader(const QString& sensorId) {
    QByteArray header = "\nRECORD RESULTS OF: CHROMIK3-DLS-Scope V4.2\r\n";
    if (!sensorId.isEmpty()) header += "PANEL ID: " + sensorId.toLatin1() + "\r\n";
    return header + "\r\n" + RecordColumns() + "\r\n";
}

QByteArray RecordColumns() {
    return "DATE\tTIME\tRED\tGREEN\tBLUE\tX s\tY i\tINT M\tdelta C\tCOLOR\tGROUP\tTRIGGER\tTEMP";
}

// The date is month first. The eleven values follow the columns after DATE and TIME in the same
// order, so a change to one list must be made in the other too.
QByteArray RecordLine(const MeasurementFrame& f, const QDateTime& now) {
    QByteArray line = now.toString("MM-dd-yyyy").toLatin1() + '\t' +
                      now.toString("HH:mm:ss").toLatin1();
    const long long values[] = {f.red,         f.green,       f.blue,    f.x,
                                f.y,           f.intensity,   f.deltaC,  f.colorNumber,
                                f.groupNumber, f.trigger,     f.temperature};
    for (long long v : values) line += '\t' + QByteArray::number(v);
    return line + "\r\n";
}

namespace {

bool WriteTo(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode,
             QString* error) {
    QFile file(path);
    const auto fail = [&](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    if (path.isEmpty()) return fail("no file name");
    if (!file.open(mode)) return fail(file.errorString());
    // In Append mode this is the length before the new bytes. After Truncate it is 0, so a failed
    // replace leaves an empty file.
    const qint64 before = file.size();
    // A full disk must not pass for a written line, nor leave half of one for the next
    // line to be glued to.
    if (file.write(bytes) == bytes.size() && file.flush()) return true;
    const QString reason = file.errorString();
    file.resize(before);
    return fail(reason);
}

}  // namespace

bool AppendToFile(const QString& path, const QByteArray& bytes, QString* error) {
    return WriteTo(path, bytes, QIODevice::Append, error);
}

bool WriteNewFile(const QString& path, const QByteArray& bytes, QString* error) {
    return WriteTo(path, bytes, QIODevice::WriteOnly | QIODevice::Truncate, error);
}

// Example: interval 0.25 with 250000 values gives 6250000 hundredths, which split into 0 d, 17 h,
// 21 min and 40 s.
RecordTime RecordTimeOf(double interval, int values) {
    // Rounded once, then split in whole numbers: no 59.999 shown as 60, no 1e-13 left.
    long long hundredths = std::llround(interval * values * 100.0);
    RecordTime t{};
    t.days = hundredths / 8640000;
    hundredths %= 8640000;
    t.hours = hundredths / 360000;
    hundredths %= 360000;
    t.minutes = hundredths / 6000;
    t.seconds = static_cast<double>(hundredths % 6000) / 100.0;
    return t;
}

QString RecordTimeText(const RecordTime& t) {
    const std::pair<long long, const char*> units[] = {
        {t.days, "d"}, {t.hours, "h"}, {t.minutes, "min"}};
    QStringList parts;
    // Once one unit is shown, every smaller one is shown too: days 1, hours 0 and minutes 5 give
    // "1 d 0 h 5 min 0 s".
    for (const auto& [value, unit] : units)
        if (value > 0 || !parts.isEmpty()) parts << QString("%1 %2").arg(value).arg(unit);
    parts << QString::number(t.seconds) + " s";
    return parts.join(' ');
}
