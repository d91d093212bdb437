// The parameter file: SEND and GET with FILE selected.
#include <gtest/gtest.h>

#include <QFile>

#include "params/paramfile.h"
#include "support/rig.h"
#include "support/sample_parameters.h"
#include "ui/grid.h"

namespace {

// Writes raw bytes to path so a test can put any content on disk, well formed or not. A failed
// open ends only this helper, so the calling test goes on with no file there.
void WriteText(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

}  // namespace

// A default IniText is read into a zeroed set, so every value comes from the reader's defaults.
// The text BuildParameterFile makes from them uses CRLF line ends and opens with a header giving
// type and scope version. POWER comes first, and teach vectors 0 to 30 each end with a blank line,
// with vector 30 closing the file.
TEST(ParameterFile, DefaultsFileBeginsAsDocumented) {
    ParameterSet defaults{};
    ReadParameterValues(IniText(), defaults);
    const QByteArray bytes = BuildParameterFile(defaults).ToBytes();
    EXPECT_TRUE(
        bytes.startsWith("[GENERAL INFO]\r\nFILE TYPE: = \"Parameter File\"\r\n"
                         "SCOPE VERSION: = \"CHROMIK3-DLS-Scope V4.2\"\r\n\r\n"
                         "[PARAMETER]\r\nPOWER = 500\r\nPOWER MODE = 0\r\n"));
    EXPECT_TRUE(
        bytes.contains("[TEACH VECTOR 0]\r\nCELL 0 = 1\r\nCELL 1 = 1\r\nCELL 2 = 1\r\n"
                       "CELL 3 = 1\r\nCELL 4 = 1\r\nGROUP = 0\r\nHOLD = 10\r\n\r\n"));
    EXPECT_TRUE(
        bytes.endsWith("[TEACH VECTOR 30]\r\nCELL 0 = 1\r\nCELL 1 = 1\r\nCELL 2 = 1\r\n"
                       "CELL 3 = 1\r\nCELL 4 = 1\r\nGROUP = 0\r\nHOLD = 10\r\n\r\n"));
}

TEST(ParameterFile, RoundTripKeepsEveryWordButNeverTheReservedOnes) {
    const ParameterSet written = SampleParameters();
    ParameterSet read{};
    // The reserved words get a marker before reading, so the byte comparison below can show that
    // the reader left them as they were.
    for (TeachVector& row : read.table) row.reserved = 0x1234;
    const ParameterFileGaps gaps =
        ReadParameterValues(IniText::FromBytes(BuildParameterFile(written).ToBytes()), read);
    // A file the builder wrote holds every scalar and every row, so neither gap list names
    // anything.
    EXPECT_TRUE(gaps.scalars.isEmpty());
    EXPECT_TRUE(gaps.rows.isEmpty());
    // The expected set is the written one with the marker in place of its reserved words. Any
    // other difference fails memcmp.
    ParameterSet expected = written;
    for (TeachVector& row : expected.table) row.reserved = 0x1234;
    EXPECT_EQ(std::memcmp(&expected, &read, sizeof read), 0);
    EXPECT_FALSE(BuildParameterFile(written).ToBytes().contains("48879"))
        << "0xBEEF is never stored";
}

// Two scalars and one cell are removed, and POWER is given a value too big for a 16-bit word.
TEST(ParameterFile, MissingItemsGetDefaultsAndAreListed) {
    IniText ini = BuildParameterFile(SampleParameters());
    QByteArray bytes = ini.ToBytes();
    bytes.replace("GAIN = 8\r\n", "");
    bytes.replace("EXTERN TEACH = 0\r\n", "");
    bytes.replace("POWER = 900\r\n", "POWER = 70000\r\n");
    bytes.replace("[TEACH VECTOR 4]\r\nCELL 0 = 4\r\n", "[TEACH VECTOR 4]\r\n");
    ParameterSet read{};
    const ParameterFileGaps gaps = ReadParameterValues(IniText::FromBytes(bytes), read);
    // Gaps are listed one name per line in scalar order, not in the order of removal. EXTERN
    // TEACH, the tenth word, is named EXTEACH and comes before GAIN, the sixteenth. POWER is
    // absent because it is present in the file, even though it is out of range.
    EXPECT_EQ(gaps.scalars, "EXTEACH\nGAIN\n");
    EXPECT_EQ(gaps.rows, "TEACH VECTOR 4\n");
    // Missing items take their defaults (GAIN 5, the cell 1). POWER 70000 arrives as 4464, which
    // is 70000 − 65536, so the value is cut to 16 bits rather than refused.
    EXPECT_EQ(read.scalars.gain, 5);
    EXPECT_EQ(read.scalars.externTeach, 0);
    EXPECT_EQ(read.scalars.power, 4464);
    // A row missing a cell is named once in gaps.rows, and the missing cell falls back to the
    // default 1.
    EXPECT_EQ(read.table[4].cell[0], 1);
}

TEST(ParameterFile, AFileWithoutItemsGivesEveryDefault) {
    const QByteArray bytes =
        "[GENERAL INFO]\r\nFILE TYPE: = \"Parameter File\"\r\n"
        "SCOPE VERSION: = \"CHROMIK3-DLS-Scope V4.2\"\r\n\r\n[PARAMETER]\r\n\r\n";
    // Nothing in the set may pass for a default it already held.
    ParameterSet read;
    std::memset(&read, 0xEE, sizeof read);
    const ParameterFileGaps gaps = ReadParameterValues(IniText::FromBytes(bytes), read);
    // POWER, POWER MODE, AVERAGE, EVALUATION MODE, HOLD FAIL, INTLIM, MAX VEC NO, DIGITAL
    // OUTMODE, TRIGGER, EXTERN TEACH, CALCULATION MODE, DYNWIN LO, DYNWIN HI, COLOR GROUP,
    // LED MODE, GAIN, INTEGRAL, POWER EXTERN
    const std::array<uint16_t, SCALAR_WORDS> defaults = {500, 0, 1,    1,    10, 0, 1, 0, 0,
                                                         0,   0, 3200, 3300, 0,  0, 5, 1, 500};
    // ScalarWords gives the scalars as SCALAR_WORDS words in the order of the list above.
    // gaps.scalars names them in the same order.
    EXPECT_EQ(ScalarWords(read.scalars), defaults);
    EXPECT_EQ(gaps.scalars,
              "POWER\nPOWER MODE\nAVERAGE\nEVALUATION MODE\nHOLD FAIL\nINTLIM\nMAX VEC NO\n"
              "DIGITAL OUTMODE\nTRIGGER\nEXTEACH\nCALCULATION MODE\nDYNWIN LO\nDYNWIN HI\n"
              "COLOR GROUP\nLED MODE\nGAIN\nINTEGRAL\nPOWER EXTERN\n");
    // Every one of the TEACH_ROWS rows gets cells of 1, group 0 and hold 10, while reserved keeps
    // the 0xEEEE fill. The reader writes no default into reserved.
    for (int r = 0; r < TEACH_ROWS; ++r) {
        const TeachVector& row = read.table[r];
        EXPECT_EQ((std::array<int, 8>{row.cell[0], row.cell[1], row.cell[2], row.cell[3],
                                      row.cell[4], row.group, row.hold, row.reserved}),
                  (std::array<int, 8>{1, 1, 1, 1, 1, 0, 10, 0xEEEE}))
            << r;
    }
}

TEST(ParameterFile, SendAndGetWithFileExchangeNoFrame) {
    Rig rig;
    Program& p = rig.program;
    p.link.settings.comPort = 1;
    ASSERT_TRUE(p.link.OpenComPort());
    p.StartUp();
    // Requests are cleared after start-up, so the empty list at the end shows that neither SEND
    // nor GET exchanged a frame once FILE was selected.
    rig.sim.ClearRequests();
    p.flags.memorySelect = MemorySelect::File;
    const QString path = rig.sim.Dir() + "/mine.ini";
    p.panels.mainUi.SlidePower->setValue(321);
    SetCellWord(p.panels.mainUi.GridCtt, 7, 2, 999);
    // The platform stub answers the next file dialog with a new file at path. It records the
    // dialog's title, filter and start path in fileRequests.
    rig.platform.fileAnswers = {{FileChoice::New, path}};
    p.transfer.SendParameters();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(rig.platform.fileRequests[0].title, "Parameter");
    EXPECT_EQ(rig.platform.fileRequests[0].filter, "*.ini");
    EXPECT_TRUE(rig.platform.fileRequests[0].startPath.endsWith("/Parameter.ini"));

    // Both values are overwritten before GET, so the checks below pass only if they come back from
    // the file.
    p.panels.mainUi.SlidePower->setValue(1);
    SetCellWord(p.panels.mainUi.GridCtt, 7, 2, 1);
    rig.platform.fileAnswers = {{FileChoice::Existing, path}};
    p.transfer.GetParameters();
    EXPECT_EQ(p.panels.mainUi.SlidePower->value(), 321);
    EXPECT_EQ(CellWord(p.panels.mainUi.GridCtt, 7, 2), 999);
    EXPECT_TRUE(rig.sim.Requests().isEmpty());
    // GET keeps the path it read, and the second dialog's start path lies in that file's folder.
    EXPECT_EQ(p.paths.parameterFile, path);
    EXPECT_TRUE(rig.platform.fileRequests[1].startPath.startsWith(rig.sim.Dir()));
}

TEST(ParameterFile, DialogOutcomesAndHeaderQuestions) {
    // The answers are handed to the confirm popups in order. read says whether the file's POWER of
    // 900 should reach the slider.
    struct Case {
        const char* name;
        QByteArray content;  // empty: no file on disk
        FileChoice::Kind kind;
        QList<bool> answers;
        QStringList shown;  // texts of the popups, in order
        bool read;
    };
    const QByteArray good = BuildParameterFile(SampleParameters()).ToBytes();
    QByteArray otherType = good;
    otherType.replace("Parameter File", "Table Attributes");
    QByteArray otherVersion = good;
    otherVersion.replace("V4.2", "V4.1");
    // A cancelled dialog and a New choice both count as no selection. Another file type asks
    // first, and a "no" reads nothing. Another scope version asks too, and a "yes" reads the file.
    const Case cases[] = {
        {"cancelled", "", FileChoice::None, {}, {"No file was selected!"}, false},
        {"new file for reading", "", FileChoice::New, {}, {"No file was selected!"}, false},
        {"other type declined",
         otherType,
         FileChoice::Existing,
         {false},
         {"Selected file is not a parameter file! \nDo you want to proceed anyway?",
          "No parameter where read!"},
         false},
        {"other version accepted",
         otherVersion,
         FileChoice::Existing,
         {true},
         {"Selected file and scope version do not match! \nDo you want to proceed anyway?"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        Program& p = rig.program;
        p.panels.mainUi.SlidePower->setValue(123);
        // The 123 is committed into the parameter set as well, so a GET that reads nothing has no
        // other value to show.
        p.paramControls.ControlsToParameterSet();
        const QString path = rig.sim.Dir() + "/p.ini";
        // An empty content leaves no file at path, which the first two cases rely on.
        if (!c.content.isEmpty()) WriteText(path, c.content);
        rig.platform.fileAnswers = {{c.kind, path}};
        rig.platform.confirmAnswers = c.answers;
        p.flags.memorySelect = MemorySelect::File;
        p.transfer.GetParameters();
        QStringList shown;
        for (const auto& s : rig.platform.shown) shown << s.text;
        EXPECT_EQ(shown, c.shown);
        // 900 is the POWER of SampleParameters, the same value MissingItemsGetDefaultsAndAreListed
        // replaces.
        EXPECT_EQ(p.panels.mainUi.SlidePower->value(), c.read ? 900 : 123);
    }
}

TEST(ParameterFile, FailedWriteIsReported) {
    Rig rig;
    // The folder does not exist, so opening the file for writing fails.
    rig.platform.fileAnswers = {{FileChoice::New, rig.sim.Dir() + "/no such dir/p.ini"}};
    rig.program.parameterFile.WriteParameterFile();
    // Exactly one popup is expected, the save error, and no other message.
    ASSERT_EQ(rig.platform.shown.size(), 1);
    EXPECT_EQ(rig.platform.shown[0].text, "Parameter file could not be saved!");
}
