#pragma once
// The parameter file's content: the ParameterSet as INI sections, and read back with
// a default for every item that is missing or unreadable. No widgets: the program's
// SEND / GET with FILE and chromik-ctl write and read the same bytes.

#include <QString>
#include <QStringList>

#include "core/parameterset.h"
#include "files/ini.h"

inline const QString PARAMETER_FILE_TYPE = "Parameter File";
inline const QString NOT_A_PARAMETER_FILE = "Selected file is not a parameter file! ";

IniText BuildParameterFile(const ParameterSet& set);
// The "PARAMETER" and "TEACH VECTOR n" sections (also part of the hardware file).
void AppendParameterSections(IniText& ini, const ParameterSet& set);

struct ParameterFileGaps {
    QString scalars;  // one line per scalar set to its default
    QString rows;     // one line per row section with a default
};
// Reads every word but the reserved ones; what cannot be read gets its default.
ParameterFileGaps ReadParameterValues(const IniText& ini, ParameterSet& set);

// What keeps a parameter file from being sent as it stands.
struct ParameterProblem {
    enum class Kind {
        Missing,   // an item, or a whole section (key empty), is not in the file
        BadValue,  // not a whole number 0..65535
        Repeated,  // an item or a section stands twice; only the first would be read
    };
    Kind kind;
    QString section;
    QString key;
    QString value;  // of BadValue, as it stands in the file (quotes kept)
    // "[PARAMETER] POWER = 65736: not a value 0..65535"
    QString Text() const;
};
// Every problem of the parameter sections: missing items and bad values in the order of
// the program's keys ([PARAMETER], then the teach vectors), then what stands twice. None
// for a file that ReadParameterValues reads without a default. The header is
// HeaderProblems'.
QList<ParameterProblem> CheckParameterFile(const IniText& ini);

// The operator's reports of the gaps ("Attention!"), scalars first; none without gaps.
QStringList GapReports(const ParameterFileGaps& gaps);
