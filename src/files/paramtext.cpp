/*
 * Maps a ParameterSet to the PARAMETER section and one TEACH VECTOR n section per teach row, all
 * integer items, and reads such sections back into a set. SCALAR_KEYS and ROW_KEYS drive writing,
 * reading and checking alike, so their order must match the word order of ScalarWords and RowWord.
 * Reading puts a default in for each item GetInt cannot give and lists it in ParameterFileGaps;
 * CheckParameterFile instead reports missing, bad and repeated items without changing anything.
 */
#include "files/paramtext.h"

namespace {

const char* const PARAMETER = "PARAMETER";

// Tag, default, and the name the missing-item list uses, in word order.
struct ScalarKey {
    const char* tag;
    uint16_t fallback;
    // listed differs from tag only for EXTERN TEACH, which the gap list names EXTEACH.
    const char* listed;
};
const ScalarKey SCALAR_KEYS[SCALAR_WORDS] = {
    {"POWER", 500, "POWER"},
    {"POWER MODE", 0, "POWER MODE"},
    {"AVERAGE", 1, "AVERAGE"},
    {"EVALUATION MODE", 1, "EVALUATION MODE"},
    {"HOLD FAIL", 10, "HOLD FAIL"},
    {"INTLIM", 0, "INTLIM"},
    {"MAX VEC NO", 1, "MAX VEC NO"},
    {"DIGITAL OUTMODE", 0, "DIGITAL OUTMODE"},
    {"TRIGGER", 0, "TRIGGER"},
    {"EXTERN TEACH", 0, "EXTEACH"},
    {"CALCULATION MODE", 0, "CALCULATION MODE"},
    {"DYNWIN LO", 3200, "DYNWIN LO"},
    {"DYNWIN HI", 3300, "DYNWIN HI"},
    {"COLOR GROUP", 0, "COLOR GROUP"},
    {"LED MODE", 0, "LED MODE"},
    {"GAIN", 5, "GAIN"},
    {"INTEGRAL", 1, "INTEGRAL"},
    {"POWER EXTERN", 500, "POWER EXTERN"},
};

// The row words a file stores (the reserved word is not among them), with defaults.
struct RowKey {
    const char* tag;
    uint16_t fallback;
};
// The TEACH_CELLS cell words, then group, then hold: the order in which RowWord maps k.
const RowKey ROW_KEYS[7] = {{"CELL 0", 1}, {"CELL 1", 1}, {"CELL 2", 1}, {"CELL 3", 1},
                            {"CELL 4", 1}, {"GROUP", 0},  {"HOLD", 10}};

QString RowSection(int row) { return QString("TEACH VECTOR %1").arg(row); }

uint16_t* RowWord(TeachVector& row, int k) {
    if (k < TEACH_CELLS) return &row.cell[k];
    // k equal to TEACH_CELLS gives group; any larger k gives hold.
    return k == TEACH_CELLS ? &row.group : &row.hold;
}
}  // namespace

IniText BuildParameterFile(const ParameterSet& set) {
    IniText ini = NewSettingsFile(PARAMETER_FILE_TYPE);
    AppendParameterSections(ini, set);
    return ini;
}

void AppendParameterSections(IniText& ini, const ParameterSet& set) {
    const auto words = ScalarWords(set.scalars);
    for (int i = 0; i < SCALAR_WORDS; ++i) ini.PutInt(PARAMETER, SCALAR_KEYS[i].tag, words[i]);
    for (int r = 0; r < TEACH_ROWS; ++r) {
        // A copy, since RowWord needs a mutable row and set is const.
        TeachVector row = set.table[r];
        for (int k = 0; k < 7; ++k) ini.PutInt(RowSection(r), ROW_KEYS[k].tag, *RowWord(row, k));
    }
}

ParameterFileGaps ReadParameterValues(const IniText& ini, ParameterSet& set) {
    ParameterFileGaps gaps;
    auto words = ScalarWords(set.scalars);
    for (int i = 0; i < SCALAR_WORDS; ++i) {
        const auto value = ini.GetInt(PARAMETER, SCALAR_KEYS[i].tag);
        // Values are cut to their low 16 bits: 65736 is stored as 200 and -1 as 65535;
        // CheckParameterFile reports both as BadValue.
        words[i] = value ? static_cast<uint16_t>(*value & 0xFFFF) : SCALAR_KEYS[i].fallback;
        if (!value) gaps.scalars += QString(SCALAR_KEYS[i].listed) + '\n';
    }
    SetScalarWords(set.scalars, words.data());
    for (int r = 0; r < TEACH_ROWS; ++r) {
        bool rowMissing = false;
        for (int k = 0; k < 7; ++k) {
            const auto value = ini.GetInt(RowSection(r), ROW_KEYS[k].tag);
            *RowWord(set.table[r], k) =
                value ? static_cast<uint16_t>(*value & 0xFFFF) : ROW_KEYS[k].fallback;
            // A row is listed once however many of its words fell back to defaults; words of the
            // row outside ROW_KEYS keep their values.
            rowMissing |= !value;
        }
        if (rowMissing) gaps.rows += RowSection(r) + '\n';
    }
    return gaps;
}

QString ParameterProblem::Text() const {
    QString name = "[" + section + "]";
    if (!key.isEmpty()) name += " " + key;
    switch (kind) {
        case Kind::Missing:
            return name + ": missing";
        case Kind::BadValue:
            return name + " = " + value + ": not a value 0..65535";
        case Kind::Repeated:
            return name + ": given more than once";
    }
    // Reached only for a Kind value outside the enumerators.
    return name;
}

namespace {

// The problems of one section and its keys.
void CheckSection(const IniText& ini, const QString& section, const QStringList& keys,
                  QList<ParameterProblem>& problems) {
    using Kind = ParameterProblem::Kind;
    // A missing section gives one problem with an empty key, and its keys are not listed one by
    // one.
    if (!ini.HasSection(section)) {
        problems.append({Kind::Missing, section, {}, {}});
        return;
    }
    for (const QString& key : keys) {
        // GetString also finds a quoted item or a " Line" run, so an item that is present but not
        // a number is told apart from a missing one.
        const std::optional<QString> text = ini.GetString(section, key);
        if (!text) {
            problems.append({Kind::Missing, section, key, {}});
            continue;
        }
        const std::optional<long long> value = ini.GetInt(section, key);
        // A quoted number passes GetString but not GetInt and so is a BadValue.
        if (!value || *value < 0 || *value > 0xFFFF)
            problems.append({Kind::BadValue, section, key, ini.GetWritten(section, key).value_or(*text)});
    }
}

}  // namespace

QList<ParameterProblem> CheckParameterFile(const IniText& ini) {
    QList<ParameterProblem> problems;
    QStringList scalarKeys, rowKeys;
    for (const ScalarKey& k : SCALAR_KEYS) scalarKeys << k.tag;
    for (const RowKey& k : ROW_KEYS) rowKeys << k.tag;
    CheckSection(ini, PARAMETER, scalarKeys, problems);
    for (int r = 0; r < TEACH_ROWS; ++r) CheckSection(ini, RowSection(r), rowKeys, problems);
    // Repeats come last, after all missing and bad items, in the order RepeatedNames finds them.
    for (const IniText::Name& name : ini.RepeatedNames())
        problems.append({ParameterProblem::Kind::Repeated, name.section, name.tag, {}});
    return problems;
}

QStringList GapReports(const ParameterFileGaps& gaps) {
    QStringList reports;
    // Each report is added only when its list is not empty, so a file read without defaults gives
    // none.
    if (!gaps.scalars.isEmpty())
        reports << "Following parameter could not be read \nand where set to default value:\n\n" +
                       gaps.scalars;
    if (!gaps.rows.isEmpty())
        reports
            << "Following teach vectors could not be read \nand where set to default value:\n\n" +
                   gaps.rows;
    return reports;
}
