#include "app/commandbar.h"

#include <QCoreApplication>

CommandBar::CommandBar(Panels& panels, ProgramFlags& flags) : ui_(panels.mainUi), flags_(flags) {
    Ui::MAINP& m = panels.mainUi;
    transferOnly_ = {m.ButtonSend, m.ButtonGet, m.SelectMemRam, m.SelectMemEeprom, m.SelectMemFile};
    always_ = {m.ButtonGo,
               m.ButtonTryToConnect,
               m.EditSelectBaudrate,
               m.ButtonSendCF,
               m.ButtonGetCF,
               m.ButtonCalcCF,
               m.ButtonStartSelfCalibration,
               m.ButtonSendOffset,
               m.ButtonGetOffset,
               m.ButtonCalcOffset,
               m.ButtonSelRecFile,
               m.EditSelectDataRec,
               m.ButtonStartRecord,
               m.ButtonStartTrigRec,
               m.ButtonGetCycleTime,
               m.ButtonScan,
               panels.teachp2.ui.ButtonTP2Start};
    linkButtons_ = {m.ButtonChangeBaudrate, m.ButtonGenHwInfoFile};
    for (QList<QWidget*> group : {transferOnly_, always_, linkButtons_})
        for (QWidget* w : group) w->installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(m.ButtonStop), static_cast<QWidget*>(m.ButtonBreakScan),
                       static_cast<QWidget*>(m.ButtonStopRecord),
                       static_cast<QWidget*>(m.ButtonTeachMeanVal)})
        w->installEventFilter(this);

    m.ButtonSend->setShortcut(Qt::Key_F9);
    m.ButtonGet->setShortcut(Qt::Key_F10);
    m.ButtonGo->setShortcut(Qt::Key_F11);
    m.ButtonStop->setShortcut(Qt::Key_F12);
    connect(m.ButtonSend, &QPushButton::clicked, this,
            [this] { RunOrQueue(flags_.sendPending, &CommandBar::SendRequested); });
    connect(m.ButtonGet, &QPushButton::clicked, this,
            [this] { RunOrQueue(flags_.getPending, &CommandBar::GetRequested); });
    connect(m.ButtonGo, &QPushButton::clicked, this, &CommandBar::GoRequested);
    connect(m.ButtonStop, &QPushButton::clicked, this, [this] { flags_.goRunning = false; });

    // Exclusive groups keep exactly one toggle on, also when the one already on is clicked.
    memoryGroup_.addButton(m.SelectMemRam, 1);
    memoryGroup_.addButton(m.SelectMemEeprom, 2);
    memoryGroup_.addButton(m.SelectMemFile, 3);
    parameterSetGroup_.addButton(m.SelectParaSet0, 0);
    parameterSetGroup_.addButton(m.SelectParaSet1, 1);
    // Toggled, not clicked: assistive technology switches a toggle without a click.
    connect(&memoryGroup_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on) flags_.memorySelect = static_cast<MemorySelect>(id);
    });
    connect(&parameterSetGroup_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on) flags_.parameterSetIndex = id;
    });
}

void CommandBar::SetButtonsDimmed(DimMode mode, bool dimmed) {
    dimmed_ = dimmed;
    mode_ = mode;
    ApplyDimming();
    QCoreApplication::processEvents();
}

void CommandBar::SetLinkButtonsLive(bool live) {
    linkButtonsLive_ = live;
    ApplyDimming();
}

void CommandBar::SetTeachAvailable(bool available) {
    teachAvailable_ = available;
    ApplyDimming();
}

void CommandBar::ApplyDimming() {
    const bool transferDimmed = dimmed_ && mode_ == DimMode::Transfer;
    for (QWidget* w : transferOnly_) w->setEnabled(!transferDimmed);
    for (QWidget* w : always_) w->setEnabled(!dimmed_);
    for (QWidget* w : linkButtons_) w->setEnabled(linkButtonsLive_ && !dimmed_);
    // MEAN VALUE outside GO runs a loop of its own; during GO it only shows TEACHP1.
    ui_.ButtonTeachMeanVal->setEnabled(teachAvailable_ && !transferDimmed);
    ui_.ButtonTeachRecVal->setEnabled(teachAvailable_);
    ui_.ButtonBreakScan->setEnabled(!dimmed_ || operations.Breakable());
}

bool CommandBar::eventFilter(QObject*, QEvent* event) {
    // The second press of a double click would start or end an operation again (a
    // second BREAK, a second GO after a quick STOP): it is no press at all here.
    return event->type() == QEvent::MouseButtonDblClick;
}

void CommandBar::RunOrQueue(bool& pending, void (CommandBar::*request)()) {
    // During GO the loop carries the transfer out between two frames.
    if (operations.Busy() && operations.Mode() == DimMode::Go) {
        pending = true;
        return;
    }
    const RunningOperation operation(operations, DimMode::Transfer);
    if (!operation) return;
    emit(this->*request)();
}
