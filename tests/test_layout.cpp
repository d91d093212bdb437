// The layout as an operator sees it: every page at the default size and at larger
// ones shows every control whole, and every display has room for its largest value.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOptionFrame>
#include <QToolTip>

#include "support/rig.h"

namespace {

// A scroll area's page moves under its viewport: that is scrolling, not clipping.
bool ScrolledPage(const QWidget* w) {
    const QWidget* viewport = w->parentWidget();
    auto* area = viewport ? qobject_cast<const QScrollArea*>(viewport->parentWidget()) : nullptr;
    return area && area->widget() == w;
}

// Qt builds the parts of a spin box or a combo box itself and keeps them inside.
bool PartOfAControl(const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    return qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent);
}

// A field that shows a value the operator cannot change.
bool IsDisplay(const QWidget* w) {
    const auto* field = qobject_cast<const QLineEdit*>(w);
    return qobject_cast<const NumberDisplay*>(w) || (field && field->isReadOnly());
}

// Room for text inside a display: its contents less the margin the field keeps
// around the text on either side.
int TextRoom(const QWidget* display) {
    if (auto* number = qobject_cast<const NumberDisplay*>(display))
        return number->TextRect().width();
    const auto* field = qobject_cast<const QLineEdit*>(display);
    constexpr int FIELD_TEXT_MARGIN = 2;
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(
                                               QStyle::PM_DefaultFrameWidth, &option, field)
                                         : 0;
    const QRect contents =
        field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    const QMargins m = field->textMargins();
    return contents.width() - m.left() - m.right() - 2 * FIELD_TEXT_MARGIN;
}

// The widest text each display shows. A 16-bit word, signed or not, unless named here;
// texts without a length of their own (paths, the sensor id) have none: they are cut
// visibly instead.
QString LargestValueOf(const QWidget* display) {
    static const QHash<QString, QString> largest = {
        {"DispCycleTime", "9999999999"},      // microseconds, 32 bits
        {"DispScanFreq", "9999999999"},       // hertz, 32 bits
        {"DispDeltaX", "9999999999"},         // the scope's time between the cursors
        {"DispStatus", "TIMEOUT!"},           // the longest status text
        {"DispComPort", "COM255"},            // the highest port number
        {"DispIpAdress", "255.255.255.255"},  // the widest address
        {"DispFrameCounter", "9999999999"},   // frames of a recording without an end
        {"DispRecordedValues", "9999999999"}, // manual records without an end
        {"DispTP2Counter", "60000"},          // the recorded-value teach's store
        {"DispRecFile", ""},
        {"DispRecSensorId", ""},
        {"DispBigColId", ""},
        {"DispBigGroupId", ""},
    };
    return largest.value(display->objectName(), "-32768");
}

// Width a push button needs for its caption: the style's own minimum of 80 pixels for
// any button with text is a look, not a need.
int CaptionWidth(const QPushButton* button) {
    const QStyle* style = button->style();
    return button->fontMetrics().horizontalAdvance(QString(button->text()).remove('&')) +
           style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
           2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
}

// What is wrong with w as it is laid out now; empty when nothing is.
QString Fault(QWidget* w) {
    const QWidget* parent = w->parentWidget();
    if (!ScrolledPage(w) && !parent->rect().contains(w->geometry()))
        return QString("cut by its parent %1: %2,%3 %4x%5 in %6x%7")
            .arg(parent->objectName())
            .arg(w->x())
            .arg(w->y())
            .arg(w->width())
            .arg(w->height())
            .arg(parent->width())
            .arg(parent->height());
    const bool captioned = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                           qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w);
    QSize least = w->minimumSizeHint();
    if (auto* button = qobject_cast<QPushButton*>(w)) least.setWidth(CaptionWidth(button));
    if (captioned && (w->width() < least.width() || w->height() < least.height()))
        return QString("%1x%2, less than the %3x%4 its text needs")
            .arg(w->width())
            .arg(w->height())
            .arg(least.width())
            .arg(least.height());
    if (IsDisplay(w)) {
        const QString largest = LargestValueOf(w);
        if (largest.isEmpty()) return {};  // a text cut with "…", see CutTextIsShown
        const int needed = w->fontMetrics().horizontalAdvance(largest);
        if (needed > TextRoom(w))
            return QString("room for %1 px of text, \"%2\" needs %3")
                .arg(TextRoom(w))
                .arg(largest)
                .arg(needed);
    }
    return {};
}

QStringList Faults(QWidget* window) {
    QStringList faults;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || PartOfAControl(w) || w->isWindow()) continue;
        if (const QString fault = Fault(w); !fault.isEmpty())
            faults << w->objectName() + ": " + fault;
    }
    return faults;
}

}  // namespace

TEST(Layout, EveryPageAtEverySizeShowsEveryControlWhole) {
    Rig rig;
    Program& p = rig.program;
    Panels& panels = p.panels;
    Ui::MAINP& m = panels.mainUi;
    QTabWidget* dataPages = panels.datap.ui.TabDataP1;
    m.TabMain1->setTabVisible(PAGE_OFFSET_COMPENSATION, true);
    for (int i = 0; i < dataPages->count(); ++i) dataPages->setTabVisible(i, true);
    p.window.show();
    // The window cannot be made smaller than a size at which everything shows whole.
    const QSize least = p.window.minimumSize();
    EXPECT_LE(least.width(), 790);
    EXPECT_LE(least.height(), 548);
    EXPECT_GT(least.width(), 0);
    EXPECT_GT(least.height(), 0);
    p.window.resize(1, 1);
    QApplication::processEvents();
    EXPECT_EQ(p.window.size(), least);
    // Each main page beside DATAP, then each child panel (and DATAP's graph pages)
    // beside the parameter page.
    struct View {
        int page;
        QWidget* panel;
        int dataPage;
    };
    QList<View> views;
    for (int page = 0; page < m.TabMain1->count(); ++page)
        views.append({page, &panels.datap.widget, DATA_PAGE_2D});
    for (int dataPage = 0; dataPage < dataPages->count(); ++dataPage)
        views.append({PAGE_PARAMETER, &panels.datap.widget, dataPage});
    for (QWidget* panel : {&panels.graphp.widget, &panels.teachp1.widget, &panels.teachp2.widget,
                           &panels.scopep.widget})
        views.append({PAGE_PARAMETER, panel, DATA_PAGE_2D});
    for (const QSize size : {least, QSize(790, 548), QSize(1280, 1000), QSize(1920, 1080)}) {
        p.window.resize(size);
        for (const View& v : views) {
            m.TabMain1->setCurrentIndex(v.page);
            panels.ShowChildPanel(v.panel);
            dataPages->setCurrentIndex(v.dataPage);
            QApplication::processEvents();
            ASSERT_EQ(p.window.size(), size);
            SCOPED_TRACE(QString("%1x%2, page %3, %4 %5")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(m.TabMain1->tabText(v.page), v.panel->objectName(),
                                  dataPages->tabText(v.dataPage))
                             .toStdString());
            const QStringList faults = Faults(&p.window);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        }
    }
}

// Displays shown only in some modes (the frame counter while recording without an end)
// are checked at the narrowest their layouts may make them.
TEST(Layout, EveryDisplayHasRoomForItsLargestValueAtItsNarrowest) {
    Rig rig;
    for (QWidget* panel : rig.program.panels.All())
        for (QWidget* field : panel->findChildren<QWidget*>()) {
            const QString largest = LargestValueOf(field);
            if (!IsDisplay(field) || largest.isEmpty()) continue;
            field->resize(std::max(field->minimumWidth(), field->minimumSizeHint().width()),
                          field->height());
            EXPECT_GE(TextRoom(field), field->fontMetrics().horizontalAdvance(largest))
                << field->objectName().toStdString() << " cuts \"" << largest.toStdString() << "\"";
        }
}

// A path longer than its display is cut visibly and told whole on hovering; the
// display keeps the whole text.
TEST(Layout, CutTextIsShown) {
    Rig rig;
    Program& p = rig.program;
    Ui::MAINP& m = p.panels.mainUi;
    m.TabMain1->setCurrentIndex(PAGE_RECORDING);
    p.window.show();
    QApplication::processEvents();
    struct Case {
        QString text;
        bool toldWhole;
    };
    const QString path = "/home/operator/records/" + QString(200, 'x') + "/line 3.txt";
    for (const Case& c : {Case{path, true}, Case{"a.txt", false}}) {
        SCOPED_TRACE(c.text.toStdString());
        QToolTip::hideText();
        m.DispRecFile->setText(c.text);
        QHelpEvent hover(QEvent::ToolTip, QPoint(2, 2), m.DispRecFile->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(m.DispRecFile, &hover);
        EXPECT_EQ(QToolTip::text().startsWith(c.text), c.toldWhole) << QToolTip::text().toStdString();
        EXPECT_EQ(m.DispRecFile->text(), c.text);
    }
}
