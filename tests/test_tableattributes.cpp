// The table attributes page: row colours, the colour mode, and the table attributes
// file with its dialog, header questions and missing-row report.
#include <gtest/gtest.h>

#include <QFile>
#include <qcustomplot.h>

#include "support/rig.h"

namespace {

// Files are written to, and dialog answers point into, the sensor simulation's directory. Load and
// save tests therefore share a single location.
struct AttributesRig : Rig {
    void WriteFile(const QString& name, const QByteArray& text) {
        QFile file(sim.Dir() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    void Answer(const QString& name, FileChoice::Kind kind = FileChoice::Existing) {
        // Each call queues one answer for a later file dialog. kind tells whether the path is an
        // existing file or a new one; None, as used below, stands for a cancelled dialog.
        platform.fileAnswers << FileChoice{kind, sim.Dir() + "/" + name};
    }
    QColor Cell(QTableWidget* grid, int row, int column) {
        // Reads the background of the cell's item directly, so the cell must already hold an item.
        return grid->item(row, column)->background().color();
    }
    Ui::MAINP& m = program.panels.mainUi;
};

// Builds the file with CRLF line ends: a GENERAL INFO header, then one section for each teach row
// from 0 to TEACH_ROWS-1. Rows in rowsWithoutColour have no Row color key. Only row 0 gets
// row0Text as its specification; every other row's specification is empty.
QByteArray AttributesFile(const QList<int>& rowsWithoutColour, const QString& row0Text) {
    QByteArray text =
        "[GENERAL INFO]\r\nFILE TYPE: = \"Table Attributes\"\r\n"
        "SCOPE VERSION: = \"CHROMIK3-DLS-Scope V4.2\"\r\n\r\n";
    for (int r = 0; r < TEACH_ROWS; ++r) {
        text += QString("[TABLE ATTR OF TEACH VECTOR %1]\r\n").arg(r).toLatin1();
        if (!rowsWithoutColour.contains(r)) text += "Row color = 4227200\r\n";
        text += "Row specification = \"" + (r == 0 ? row0Text : QString()).toLatin1() + "\"\r\n\r\n";
    }
    return text;
}

}  // namespace

TEST(TableAttributes, AssignedColourReachesEveryTableAndTheGraphs) {
    AttributesRig r;
    // The colour dialog answers 0x0000FF. The checks below read it as pure blue, QColor(0, 0,
    // 255), and find it stored unchanged in rowColors, so a row colour word holds the red byte
    // high and the blue byte low.
    r.platform.colourAnswers = {0x0000FF};
    r.m.EditColorNumericRow->click();
    r.m.EditRow->setValue(3);
    r.m.ButtonSetRowColor->click();
    const QColor blue(0, 0, 255);
    EXPECT_EQ(r.Cell(r.m.GridCtt, 3, 5), blue);
    EXPECT_EQ(r.Cell(r.m.GridSpecification, 3, 1), blue);
    EXPECT_EQ(r.Cell(r.m.EditGridGroups, 3, 1), blue);
    // The hold grid is checked one row lower than the others: teach row 3 shows in its row 4.
    EXPECT_EQ(r.Cell(r.m.EditGridHold, 4, 1), blue);
    EXPECT_EQ(r.program.attributes.rowColors[3], 0x0000FFu);
    QCustomPlot* xy = r.program.panels.datap.ui.Graph2D;
    QList<QCPItemEllipse*> ellipses;
    for (int i = 0; i < xy->itemCount(); ++i)
        if (auto* e = qobject_cast<QCPItemEllipse*>(xy->item(i))) ellipses << e;
    // Ellipses are collected in item order and index 3 is taken as row 3's, so at least four must
    // exist.
    ASSERT_GT(ellipses.size(), 3) << "row 3 has its tolerance ellipse";
    EXPECT_EQ(ellipses[3]->pen().color(), blue);
}

TEST(TableAttributes, ResetAsksAndRestoresThePalette) {
    AttributesRig r;
    // Row 15 gets a colour the palette does not give it, and row 2 a specification, so the reset
    // has something to undo.
    r.program.attributes.SetRowColor(15, 0x123456);
    r.m.GridSpecification->setItem(2, 0, new QTableWidgetItem("blue cap"));
    r.platform.confirmAnswers = {true};
    r.m.ButtonTableAttrReset->click();
    EXPECT_EQ(r.platform.shown[0].text, "Do you really want to reset the table?");
    // After the confirmed reset, rows 0, 15 and 30 share red and rows 3 and 18 share black, so row
    // 15's custom colour is replaced by its palette value.
    for (int row : {0, 15, 30}) EXPECT_EQ(r.Cell(r.m.GridCtt, row, 5), QColor(255, 0, 0)) << row;
    for (int row : {3, 18}) EXPECT_EQ(r.Cell(r.m.GridCtt, row, 5), QColor(0, 0, 0)) << row;
    EXPECT_EQ(r.m.GridSpecification->item(2, 0)->text(), "");
}

TEST(TableAttributes, FileLoadReportsMissingColoursAndCutsLongTexts) {
    AttributesRig r;
    // Rows 5 and 7 have no colour key, and row 0's specification is 150 characters long.
    r.WriteFile("attrs.ini", AttributesFile({5, 7}, QString(150, 'a')));
    r.Answer("attrs.ini");
    r.m.ButtonGetArray->click();
    ASSERT_EQ(r.platform.shown.size(), 1);
    EXPECT_EQ(r.platform.shown[0].title, "Attention!");
    // Each section that lacks a colour is named on its own line. The text, spelling included, is
    // compared exactly, so it must not change.
    EXPECT_EQ(r.platform.shown[0].text,
              "Following teach vectors could not be read \nand where set to default value:\n\n"
              "TABLE ATTR OF TEACH VECTOR 5\nTABLE ATTR OF TEACH VECTOR 7\n");
    // The missing row 5 gets its default colour. Row 6 read its colour and keeps 4227200, both in
    // the record and in the grid.
    EXPECT_EQ(r.program.attributes.rowColors[5], DefaultRowColor(5));
    EXPECT_EQ(r.program.attributes.rowColors[6], 4227200u);
    EXPECT_EQ(r.Cell(r.m.GridCtt, 6, 5), QColor::fromRgb(4227200));
    // The 150-character specification is cut to its first 99 characters.
    EXPECT_EQ(r.m.GridSpecification->item(0, 0)->text(), QString(99, 'a'));
}

TEST(TableAttributes, DialogAndHeaderOutcomes) {
    struct Case {
        const char* name;
        FileChoice::Kind kind;
        QByteArray file;
        QList<bool> confirms;
        QStringList texts;
    };
    // The same file with only FILE TYPE changed, so the load reaches the header question instead
    // of the row sections.
    QByteArray otherType = AttributesFile({}, "x");
    otherType.replace("Table Attributes", "Parameter File");
    // A cancelled dialog and a new file give the same message, so loading needs an existing file.
    // Declining the type question gives the question, then "No parameter where read!".
    const Case cases[] = {
        {"cancelled", FileChoice::None, {}, {}, {"No file was selected!"}},
        {"new file for reading", FileChoice::New, {}, {}, {"No file was selected!"}},
        {"other type declined", FileChoice::Existing, otherType, {false},
         {"Selected file is not a table attributes file! \nDo you want to proceed anyway?",
          "No parameter where read!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AttributesRig r;
        if (!c.file.isEmpty()) r.WriteFile("attrs.ini", c.file);
        r.Answer("attrs.ini", c.kind);
        r.platform.confirmAnswers = c.confirms;
        r.m.ButtonGetArray->click();
        QStringList texts;
        for (const auto& shown : r.platform.shown) texts << shown.text;
        EXPECT_EQ(texts, c.texts);
        // In every case no row colour is loaded, so all colours stay at their defaults.
        EXPECT_EQ(r.program.attributes.rowColors, DefaultRowColors());
    }
}

TEST(TableAttributes, SaveWritesTheFileAndReportsAFailure) {
    AttributesRig r;
    r.program.attributes.SetRowColor(0, 0x00FF00);
    r.Answer("saved.ini", FileChoice::New);
    r.m.ButtonSaveArray->click();
    IniText ini;
    // The saved file is read back as INI, with the row colour as an integer key, 0x00FF00 for row
    // 0.
    ASSERT_TRUE(ini.ReadFromFile(r.sim.Dir() + "/saved.ini"));
    EXPECT_EQ(ini.GetString("GENERAL INFO", "FILE TYPE:"), "Table Attributes");
    EXPECT_EQ(ini.GetInt("TABLE ATTR OF TEACH VECTOR 0", "Row color"), 0x00FF00);
    // A successful save shows no message at all.
    EXPECT_TRUE(r.platform.shown.isEmpty());

    // A directory that is really a file: no user can write there.
    r.Answer("saved.ini/attrs.ini", FileChoice::New);
    r.m.ButtonSaveArray->click();
    ASSERT_EQ(r.platform.shown.size(), 1);
    // The title is in capitals here, unlike the load's "Attention!". Both are compared exactly.
    EXPECT_EQ(r.platform.shown[0].title, "ATTENTION!");
    EXPECT_EQ(r.platform.shown[0].text, "Table attributes file could not be saved!");
}

TEST(TableAttributes, AutomaticModeRestsTheManualControlsAndShowsTheSwatch) {
    AttributesRig r;
    r.program.window.show();
    for (int mode : {1, 0}) {
        r.m.EditSetColor->setCurrentIndex(mode);
        // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so
        // the signal is emitted by hand to reach the page's handler.
        emit r.m.EditSetColor->activated(mode);
        // Going through mode 1 and then mode 0 checks both directions. Automatic mode disables the
        // three manual controls and shows the DispColor swatch; mode 0 reverses both.
        EXPECT_EQ(r.m.EditRow->isEnabled(), mode == 0);
        EXPECT_EQ(r.m.EditColorNumericRow->isEnabled(), mode == 0);
        EXPECT_EQ(r.m.ButtonSetRowColor->isEnabled(), mode == 0);
        EXPECT_EQ(r.program.panels.datap.ui.DispColor->isVisibleTo(&r.program.panels.datap.widget),
                  mode == 1);
    }
}
