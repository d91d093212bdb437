// The program shell: start-up state, panels, main tab events, help popups.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

#include "app/helptexts.h"
#include "support/rig.h"
#include "ui/platform.h"

TEST(StartUp, ConnectsWithDefaultsAndShowsTheParameterPage) {
    Rig rig({"--firmware", "FW"});
    Program& p = rig.program;
    p.StartUp();
    Ui::MAINP& m = p.panels.mainUi;
    EXPECT_EQ(p.window.windowTitle(), "CHROMIK3-DLS-Scope V4.2");
    // Defaults reach the sensor on COM1 at 115200 Bd.
    EXPECT_TRUE(p.flags.linkOk);
    EXPECT_EQ(p.link.settings.comPort, 1);
    EXPECT_EQ(p.link.settings.baudIndex, 4);
    EXPECT_EQ(rig.Status(), "FW");
    EXPECT_EQ(m.TabMain1->currentIndex(), PAGE_PARAMETER);
    // Start-up opens the 3D page; the sensor's set is in a 2D mode, so the cascade after
    // reading it puts the 2D page in its place.
    EXPECT_EQ(p.panels.datap.ui.TabDataP1->currentIndex(), DATA_PAGE_2D);
    EXPECT_FALSE(p.panels.datap.ui.TabDataP1->isTabVisible(DATA_PAGE_3D));
    EXPECT_FALSE(m.TabMain1->isTabVisible(PAGE_OFFSET_COMPENSATION));
    EXPECT_EQ(m.ChildArea->currentWidget(), &p.panels.datap.widget);
    EXPECT_TRUE(m.ButtonGo->isEnabled());
    EXPECT_TRUE(m.ButtonTryToConnect->isEnabled());
}

namespace {

// What the main window shows when it is first painted.
class FirstPicture : public QObject {
  public:
    FirstPicture(const QPushButton* go, const QLineEdit* status) : go_(go), status_(status) {}
    std::optional<bool> goEnabled;
    QString status;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (!goEnabled && event->type() == QEvent::Paint) {
            goEnabled = go_->isEnabled();
            status = status_->text();
        }
        return false;
    }

  private:
    const QPushButton* go_;
    const QLineEdit* status_;
};

}  // namespace

TEST(StartUp, TheFirstPictureShowsTheConnectUnderWay) {
    Rig rig({"--firmware", "FW"});
    Program& p = rig.program;
    FirstPicture first(p.panels.mainUi.ButtonGo, p.panels.datap.ui.DispStatus);
    p.window.installEventFilter(&first);
    p.StartUp();
    ASSERT_TRUE(first.goEnabled.has_value());
    EXPECT_FALSE(*first.goEnabled);
    EXPECT_EQ(first.status, "TRY TO CONNECT!");
    EXPECT_EQ(rig.Status(), "FW");
}

TEST(MainTabs, CommunicationAndScopePagesStopGo) {
    Rig rig;
    Program& p = rig.program;
    Ui::MAINP& m = p.panels.mainUi;
    m.TabMain1->setCurrentIndex(PAGE_PARAMETER);
    m.ButtonAccept->setEnabled(true);
    p.flags.goRunning = true;
    m.TabMain1->setCurrentIndex(PAGE_COMMUNICATION);
    EXPECT_FALSE(p.flags.goRunning);
    EXPECT_FALSE(m.ButtonAccept->isEnabled());

    p.flags.goRunning = true;
    m.TabMain1->setCurrentIndex(PAGE_SCOPE_SETTINGS);
    EXPECT_FALSE(p.flags.goRunning);
    EXPECT_EQ(m.ChildArea->currentWidget(), &p.panels.scopep.widget);
}

TEST(Panels, ShowChildPanelShowsOneAtATime) {
    Rig rig;
    Panels& panels = rig.program.panels;
    panels.ShowChildPanel(&panels.teachp1.widget);
    EXPECT_EQ(panels.mainUi.ChildArea->currentWidget(), &panels.teachp1.widget);
    panels.ShowChildPanel(&panels.colbigp.widget);  // not a child panel
    EXPECT_EQ(panels.mainUi.ChildArea->currentWidget(), &panels.datap.widget);
}

namespace {

// The program's event loop as main runs it; 1 when it has not ended within watchdogMs.
int RunEventLoop(int watchdogMs) {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(watchdogMs);
    return QCoreApplication::exec();
}

}  // namespace

TEST(MainWindow, CloseRequestDuringGoStopsGoSavesAndEndsTheEventLoop) {
    Rig rig;
    Program& p = rig.program;
    rig.SelectSerial();
    p.comm.TryToConnect();
    ASSERT_TRUE(p.flags.linkOk);
    p.window.show();
    bool wasRunning = false;
    // The close arrives while GO runs inside the GO button's callback.
    QTimer::singleShot(150, &p, [&] { wasRunning = p.flags.goRunning; });
    QTimer::singleShot(0, &p, [&] { p.panels.mainUi.ButtonGo->click(); });
    QTimer::singleShot(200, &p, [&] { p.window.close(); });
    EXPECT_EQ(RunEventLoop(5000), 0);
    EXPECT_TRUE(wasRunning);
    EXPECT_FALSE(p.flags.goRunning);
    EXPECT_TRUE(QFile::exists(p.panelSettings.Path()));
}

TEST(MainWindow, CloseDuringASilentConnectEndsWithoutSittingOutTheTimeOuts) {
    Rig rig({"--fault", "silent", "--fault-every", "1"});
    Program& p = rig.program;
    rig.SelectSerial();
    // Far longer than the watchdog: only giving up at the close request can pass.
    p.link.answerTimeout = 60;
    p.window.show();
    QTimer::singleShot(0, &p, [&] { p.comm.TryToConnect(); });
    QTimer::singleShot(300, &p, [&] { p.window.close(); });
    EXPECT_EQ(RunEventLoop(20000), 0);
    EXPECT_TRUE(QFile::exists(p.panelSettings.Path()));
}

TEST(MainWindow, RightDoubleClickRestoresTheDefaultSize) {
    Rig rig;
    MainWindow& w = rig.program.window;
    w.show();
    w.resize(1000, 700);
    QTest::mouseDClick(&w, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(w.size(), QSize(790, 548));
}

TEST(StatusLine, RightDoubleClickClearsTheLog) {
    Rig rig;
    Program& p = rig.program;
    p.report.AppendLog("something\n");
    p.report.ShowStatus("FW");
    QTest::mouseDClick(p.panels.datap.ui.DispStatus, Qt::RightButton);
    EXPECT_EQ(rig.Log(), "");
    EXPECT_EQ(rig.Status(), "FW");
}

TEST(Help, EveryEntryNamesOneControlAndARightClickShowsItsText) {
    Rig rig;
    Program& p = rig.program;
    EXPECT_TRUE(p.MissingHelpControls().isEmpty())
        << p.MissingHelpControls().join(", ").toStdString();
    QSet<QString> seen;
    for (int t = 0; t < HELP_TABLE_COUNT; ++t) {
        const HelpTable& table = HELP_TABLES[t];
        for (int i = 0; i < table.count; ++i) {
            const QString name = table.entries[i].control;
            EXPECT_FALSE(seen.contains(name)) << "listed twice: " << name.toStdString();
            seen.insert(name);
            QSet<QWidget*> all;  // child panels sit inside MAINP: count each widget once
            for (QWidget* root : p.panels.All())
                for (QWidget* w : root->findChildren<QWidget*>(name)) all.insert(w);
            const QList<QWidget*> found = all.values();
            ASSERT_EQ(found.size(), 1) << name.toStdString();
            rig.platform.shown.clear();
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1),
                                    found[0]->mapToGlobal(QPoint(1, 1)));
            QApplication::sendEvent(found[0], &event);
            ASSERT_EQ(rig.platform.shown.size(), 1) << name.toStdString();
            EXPECT_EQ(rig.platform.shown[0].title, table.title);
            EXPECT_EQ(rig.platform.shown[0].text, QString::fromUtf8(table.entries[i].text));
            EXPECT_EQ(found[0]->toolTip(), rig.platform.shown[0].text.trimmed());
        }
    }
}

TEST(Help, ExactTexts) {
    Rig rig;
    const struct {
        const char* control;
        const char* title;
        QString text;
    } cases[] = {
        {"ButtonAccept", "INFO!", "Accept settings for communication \nand switch to parapanel. "},
        {"EditSelectBaudrate", "INFO!",
         "Select the Baudrate for data transfer. \n\nAttention! Sensor and user surface \nmust "
         "work with the same Baudrate. "},
        {"ButtonSend", "INFO!",
         "All the parameters of the PC-User-Interface are transferred to the sensor or to a "
         "selectable file. \nThe target of the parameter transfer is determined by the select "
         "button (RAM, EEPROM, FILE). \n\nShortcut Key: F9. "},
        {"ButtonStartSelfCalibration", "INFO!",
         " Sensor calculates the calibration factors for RED, GREEN and BLUE. "},
        {"GraphScope", "INFO!",
         "Displays record results.\nRed line is RED or X or s. \nGreen line is GREEN or Y or i. "
         "\nBlue line is BLUE or INT or M. \n\nUpdate display deltaX and deltaY by moving the "
         "cursors. \nZoom in: <Ctrl>+Left Mouse Button (drag to select).\nZoom out: Press ZOOM "
         "1:1."},
        {"ButtonTableAttrReset", "Info", "Set default row colors."},
        {"DispRawGreen", "INFO!", "Displays the RAW values of RED, GREEN and BLUE."},
    };
    for (const auto& c : cases) {
        QWidget* control = nullptr;
        for (QWidget* root : rig.program.panels.All())
            if ((control = root->findChild<QWidget*>(c.control))) break;
        ASSERT_NE(control, nullptr) << c.control;
        const auto [title, text] = rig.program.help.HelpOf(control);
        EXPECT_EQ(title, c.title) << c.control;
        EXPECT_EQ(text, c.text) << c.control;
    }
}

namespace {

QWidget* Control(Program& p, const char* name) {
    for (QWidget* root : p.panels.All())
        if (QWidget* w = root->objectName() == name ? root : root->findChild<QWidget*>(name))
            return w;
    return nullptr;
}

// The widget below the pointer on a control: Qt builds some controls from parts.
QWidget* PartUnderPointer(QWidget* control) {
    if (auto* tabs = qobject_cast<QTabWidget*>(control)) return tabs->tabBar();
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) return area->viewport();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) return spin->findChild<QLineEdit*>();
    return control;
}

// Brings the window, child panel and tab pages that hold w to the front, as the
// operator does before clicking on it.
void Reveal(QWidget* w) {
    w->window()->show();
    for (QWidget* child = w; child->parentWidget(); child = child->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget());
        if (!stack) continue;
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
            tabs->setCurrentWidget(child);
        else
            stack->setCurrentWidget(child);
    }
}

// A right click on target as the window system delivers it: the press, the context-menu
// event it raises, the release. The second press of a double click arrives as the double
// click, after its context-menu event. A popup (a help message or a menu) takes the
// pointer: the events after it go to the popup, not to the target.
void RightClick(QWidget* target, bool twice, const ScriptedPlatform& platform) {
    const QPoint at = target->rect().center();
    const QPoint global = target->mapToGlobal(at);
    const auto mouse = [&](QEvent::Type type, Qt::MouseButtons held) {
        return [=] {
            QMouseEvent event(type, at, global, Qt::RightButton, held, Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        };
    };
    const auto menu = [&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, global);
        QApplication::sendEvent(target, &event);
    };
    const auto press = mouse(QEvent::MouseButtonPress, Qt::RightButton);
    const auto release = mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    std::vector<std::function<void()>> steps = {press, menu, release};
    if (twice)
        steps.insert(steps.end(),
                     {menu, mouse(QEvent::MouseButtonDblClick, Qt::RightButton), release});
    const qsizetype before = platform.shown.size();
    for (const auto& step : steps) {
        step();
        if (platform.shown.size() > before || QApplication::activePopupWidget()) return;
    }
}

}  // namespace

TEST(RightClicks, EveryTargetTakesItsOwnClicksAndNoParentsHelp) {
    using Effect = std::function<bool(Rig&)>;
    const Effect none = [](Rig&) { return true; };
    const Effect passwordShown = [](Rig& r) {
        return r.program.panels.passwordp.widget.isVisible();
    };
    const Effect passwordHidden = [&](Rig& r) { return !passwordShown(r); };
    const Effect logEmptied = [](Rig& r) { return r.Log().isEmpty() && r.Status() == "FW"; };
    const Effect commentEmptied = [](Rig& r) {
        return r.program.panels.mainUi.EditScopeComment->toPlainText().isEmpty();
    };
    const Effect sizeRestored = [](Rig& r) { return r.program.window.size() == QSize(790, 548); };
    const Effect bigDisplayHidden = [](Rig& r) {
        return !r.program.panels.colbigp.widget.isVisible();
    };
    const QString calcHelp = "Calculate the calibration factors for RED, GREEN and BLUE. ";
    const QString factorHelp =
        "Edit Box for the calibration factor.\nDefault value is 1024. \nMinimum value is 0. "
        "\nMaximum value is 4096.";
    const struct {
        const char* name;
        const char* control;  // clicked on its part below the pointer
        bool twice;
        QStringList popups;  // help texts shown, in order
        bool menu;           // a context menu popped up
        Effect effect;
    } cases[] = {
        {"calibration box, once", "DecoCalibrate1", false, {}, false, passwordHidden},
        {"calibration box, twice", "DecoCalibrate1", true, {}, false, passwordShown},
        {"status line, twice", "DispStatus", true, {}, false, logEmptied},
        {"scope comment, twice", "EditScopeComment", true, {}, false, commentEmptied},
        {"page background, twice", "PageParameterContents", true, {}, false, sizeRestored},
        {"label on a main page", "LabelEditMaxVecNo", false, {}, false, none},
        {"label on a DATAP page", "LabelDispRgbPageRed", false, {}, false, none},
        {"main tabs", "TabMain1", false, {"Select TAB-window."}, false, none},
        {"button on a main page", "ButtonCalcCF", false, {calcHelp}, false, none},
        {"spin box", "EditCFR", false, {factorHelp}, false, none},
        {"teach table", "GridCtt", false, {}, true, none},
        {"big colour display", "DispBigCol", false, {}, false, bigDisplayHidden},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        Program& p = rig.program;
        p.window.show();
        p.window.resize(1000, 700);
        p.report.AppendLog("something\n");
        p.report.ShowStatus("FW");
        p.panels.mainUi.EditScopeComment->setPlainText("a comment");
        QWidget* control = Control(p, c.control);
        ASSERT_NE(control, nullptr);
        Reveal(control);
        RightClick(PartUnderPointer(control), c.twice, rig.platform);
        QStringList popups;
        for (const ScriptedPlatform::Shown& s : rig.platform.shown) popups << s.text;
        EXPECT_EQ(popups.join(" | ").toStdString(), c.popups.join(" | ").toStdString());
        QWidget* menu = QApplication::activePopupWidget();
        EXPECT_EQ(menu != nullptr, c.menu);
        if (menu) menu->close();
        EXPECT_TRUE(c.effect(rig));
    }
}

// A right click through the window, as the window system delivers it: Qt finds the
// widget below the pointer (a spin box's text field, a combo box's text field, a tab
// bar) and raises the context-menu event there.
TEST(RightClicks, EveryVisibleControlShowsItsHelpAlsoOnItsTextField) {
    Rig rig;
    Program& p = rig.program;
    p.window.show();
    p.window.resize(1280, 1000);
    p.panels.mainUi.TabMain1->setTabVisible(PAGE_OFFSET_COMPENSATION, true);
    QStringList clicked;
    for (int t = 0; t < HELP_TABLE_COUNT; ++t) {
        const HelpTable& table = HELP_TABLES[t];
        for (int i = 0; i < table.count; ++i) {
            QWidget* control = Control(p, table.entries[i].control);
            ASSERT_NE(control, nullptr) << table.entries[i].control;
            if (control->isWindow()) continue;  // the big displays hide on a right click
            Reveal(control);
            QWidget* part = PartUnderPointer(control);
            if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
                part = combo->lineEdit();
            if (!part->isVisible()) continue;  // hidden in the current modes
            QApplication::processEvents();
            rig.platform.shown.clear();
            QWidget* window = part->window();
            QTest::mouseClick(window->windowHandle(), Qt::RightButton, {},
                              part->mapTo(window, part->rect().center()));
            SCOPED_TRACE(table.entries[i].control);
            ASSERT_EQ(rig.platform.shown.size(), 1);
            EXPECT_EQ(rig.platform.shown[0].text, QString::fromUtf8(table.entries[i].text));
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "an edit menu opened";
            if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
            clicked << control->objectName();
        }
    }
    // Spin boxes and editable fields of the main pages and the panels were among them.
    for (const char* name : {"EditScanRate", "EditCFR", "EditNo", "StringPortNumber", "EditID",
                             "DispDeltaX", "EditScopeSignal"})
        EXPECT_TRUE(clicked.contains(name)) << name;
}

// A number the operator cannot change looks like a display: not typed into, no edit
// cursor, drawn on the window's colour instead of an input field's.
TEST(Displays, ReadOnlyAndDrawnLikeDisplays) {
    Rig rig;
    Program& p = rig.program;
    const QColor input = p.panels.mainUi.EditID->palette().color(QPalette::Base);
    int displays = 0;
    for (QWidget* root : p.panels.All())
        for (QWidget* display : root->findChildren<QWidget*>(QRegularExpression("^Disp"))) {
            auto* field = qobject_cast<QLineEdit*>(display);
            auto* number = qobject_cast<NumberDisplay*>(display);
            if (!field && !number) continue;
            SCOPED_TRACE(display->objectName().toStdString());
            QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(display);
            ASSERT_NE(reader, nullptr);
            EXPECT_TRUE(reader->state().readOnly);
            EXPECT_EQ(display->cursor().shape(), Qt::ArrowCursor);
            const QColor drawn = field ? field->palette().color(QPalette::Base)
                                       : ColoursShown(number).field;
            EXPECT_NE(drawn, input);
            ++displays;
        }
    EXPECT_GT(displays, 50);
    QLineEdit* power = p.panels.mainUi.DispPowerValue;
    p.window.show();
    Reveal(power);
    power->setFocus();
    QTest::keyClicks(power, "9");
    EXPECT_EQ(power->text(), "500");
}

TEST(ComPortList, ResolvesTheNamesEachTimeTheListOpens) {
    Rig rig;
    Program& p = rig.program;
    QComboBox* list = p.panels.mainUi.EditSelectComPort;
    p.window.show();
    Reveal(list);
    const int selected = list->currentData().toInt();
    const QString link = QDir(rig.sim.Dir()).filePath("COM7");
    ASSERT_FALSE(QFile::exists(link));
    EXPECT_EQ(list->itemText(6), "COM7   /dev/ttyS6");
    // A link made after the page was built, by mouse; removed again, by key.
    ASSERT_TRUE(QFile::link("/dev/null", link));
    QTest::mouseClick(list, Qt::LeftButton);
    EXPECT_EQ(list->itemText(6), "COM7   /dev/null");
    list->hidePopup();
    QFile::remove(link);
    QTest::keyClick(list, Qt::Key_F4);
    EXPECT_EQ(list->itemText(6), "COM7   /dev/ttyS6");
    list->hidePopup();
    EXPECT_EQ(list->currentData().toInt(), selected);
}

// Tab walks every page in reading order, leaves the comment box, and visits every
// control it can reach once before it comes round again.
TEST(Keyboard, TabWalksEveryPageInReadingOrderWithoutATrap) {
    Rig rig;
    Program& p = rig.program;
    Panels& panels = p.panels;
    Ui::MAINP& m = panels.mainUi;
    p.window.show();
    p.window.resize(1280, 1000);
    m.EditScopeComment->setPlainText("comment");
    const auto control = [](QWidget* w) {
        QWidget* parent = w->parentWidget();
        return qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent) ? parent
                                                                                            : w;
    };
    for (int page = 0; page < m.TabMain1->count(); ++page) {
        if (!m.TabMain1->isTabVisible(page)) continue;
        m.TabMain1->setCurrentIndex(page);
        QApplication::processEvents();
        SCOPED_TRACE(m.TabMain1->tabText(page).toStdString());
        m.TabMain1->tabBar()->setFocus();
        QList<QWidget*> walked{m.TabMain1->tabBar()};
        for (int step = 0; step < 400; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = control(QApplication::focusWidget());
            if (now == walked.first()) break;
            ASSERT_FALSE(walked.contains(now)) << "came back to " << now->objectName().toStdString()
                                               << " after " << walked.last()->objectName().toStdString();
            walked << now;
        }
        ASSERT_EQ(control(QApplication::focusWidget()), walked.first()) << "Tab never came round";
        // Never back up and to the left: rows run left to right, then down; a column
        // beside another starts again at the top.
        for (int i = 1; i < walked.size(); ++i) {
            const QPoint a = walked[i - 1]->mapToGlobal(QPoint(0, 0));
            const QPoint b = walked[i]->mapToGlobal(QPoint(0, 0));
            EXPECT_FALSE(b.y() < a.y() - 4 && b.x() < a.x() - 4)
                << walked[i - 1]->objectName().toStdString() << " -> "
                << walked[i]->objectName().toStdString();
        }
        for (QWidget* w : p.window.findChildren<QWidget*>()) {
            const bool stop = w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
                              w->focusProxy() == nullptr && control(w) == w &&
                              !qobject_cast<QScrollArea*>(w) && w->findChildren<QWidget*>().isEmpty();
            if (stop) EXPECT_TRUE(walked.contains(w)) << "never reached: " << w->objectName().toStdString();
        }
    }
    EXPECT_EQ(m.EditScopeComment->toPlainText(), "comment") << "Tab typed into the comment";
}

namespace {

// The program with the real popups (Qt's dialogs), its window shown.
struct RealPopups {
    RealPopups() : program(platform, sim.Dir()) {
        if (!sim.Started()) qFatal("the simulated sensor did not start");
        platform.SetParent(&program.window);
        program.window.show();
    }
    SimProcess sim;
    QtPlatform platform;
    Program program;
};

}  // namespace

// F9 to F12 after a popup: the help of a control shown by the real popups, closed again.
TEST(Keyboard, FunctionKeysWorkAfterAPopupCloses) {
    RealPopups rig;
    Program& p = rig.program;
    p.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.window));
    int stops = 0;
    QObject::connect(p.panels.mainUi.ButtonStop, &QPushButton::clicked, [&] { ++stops; });
    QTimer::singleShot(100, [] {
        if (QWidget* popup = QApplication::activeModalWidget()) popup->close();
    });
    QPushButton* get = p.panels.mainUi.ButtonGet;
    QTest::mouseClick(p.window.windowHandle(), Qt::RightButton, {},
                      get->mapTo(&p.window, get->rect().center()));
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    QTest::keyClick(p.window.windowHandle(), Qt::Key_F12);
    EXPECT_TRUE(QTest::qWaitFor([&] { return stops == 1; }, 2000));
}

// The file and colour dialogs are Qt's own: while a desktop's (GTK's) dialog is open,
// GLib's loop runs in place of the program's, and its window, the sensor link and the
// timers would stand still.
TEST(Dialogs, FileAndColourDialogsAreQtsOwn) {
    RealPopups rig;
    Ui::MAINP& m = rig.program.panels.mainUi;
    m.TabMain1->setCurrentIndex(PAGE_TABLE_ATTRIBUTES);
    ASSERT_TRUE(m.EditColorNumericRow->isEnabled());  // the colour is chosen by hand
    const struct {
        QPushButton* button;
        const char* dialog;
    } cases[] = {{m.EditColorNumericRow, "colour"},
                 {m.ButtonGetArray, "open file"},
                 {m.ButtonSaveArray, "save file"}};
    for (const auto& c : cases) {
        std::optional<bool> own;
        QTimer poll;  // the dialog takes its time to open under the sanitizers
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* popup = QApplication::activeModalWidget();
            if (auto* files = qobject_cast<QFileDialog*>(popup))
                own = files->testOption(QFileDialog::DontUseNativeDialog);
            if (auto* colours = qobject_cast<QColorDialog*>(popup))
                own = colours->testOption(QColorDialog::DontUseNativeDialog);
            if (popup) popup->close();
        });
        poll.start(50);
        QTest::mouseClick(c.button, Qt::LeftButton);
        poll.stop();
        ASSERT_TRUE(own.has_value()) << c.dialog << ": no dialog opened";
        EXPECT_TRUE(*own) << c.dialog;
    }
}
