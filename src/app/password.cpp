/*
 * Guards the offset-compensation page behind a password popup. A right double click on the
 * DecoCalibrate1 box opens the popup with an empty field, and Enter in that field runs the check.
 * A match makes the hidden page's tab visible, selects it and accepts the dialog. A mismatch shows
 * a message and clears the field, so the popup stays open for another try.
 */
#include "app/password.h"

#include <QMouseEvent>

#include "ui/platform.h"

namespace {
const QString PASSWORD = "quibex";
}

PasswordPopup::PasswordPopup(Panels& panels, Platform& platform)
    : panels_(panels), platform_(platform) {
    panels_.mainUi.DecoCalibrate1->installEventFilter(this);
    connect(panels_.passwordp.ui.StringEnterPW, &QLineEdit::returnPressed, this,
            &PasswordPopup::Check);
}

void PasswordPopup::Open() {
    panels_.passwordp.ui.StringEnterPW->clear();
    panels_.passwordp.widget.open();
}

void PasswordPopup::Check() {
    QLineEdit* field = panels_.passwordp.ui.StringEnterPW;
    if (field->text() != PASSWORD) {
        platform_.Message("ATTENTION!", "Wrong password. \nPlease try again.");
        field->clear();
        return;
    }
    QTabWidget* tabs = panels_.mainUi.TabMain1;
    tabs->setTabVisible(PAGE_OFFSET_COMPENSATION, true);
    tabs->setCurrentIndex(PAGE_OFFSET_COMPENSATION);
    panels_.passwordp.widget.accept();
}

// Only the watched box is filtered; every other object's events pass on untouched. Single right
// presses and releases are eaten too, so only the double click opens the popup.
bool PasswordPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched != panels_.mainUi.DecoCalibrate1) return false;
    // The box keeps its right clicks to itself: passed on, the first press of a double
    // click would reach the page behind it, whose popup would swallow the second.
    const QEvent::Type type = event->type();
    if (type == QEvent::ContextMenu) return true;
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseButtonDblClick;
    if (!mouse || static_cast<QMouseEvent*>(event)->button() != Qt::RightButton) return false;
    if (type == QEvent::MouseButtonDblClick) Open();
    return true;
}
