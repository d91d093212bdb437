/*
 * Keeps the parameter page's controls consistent whenever a mode ring, MAX VEC NO or the group
 * switch changes. ApplyModeCascade runs a fixed chain of steps. Each step first reads the mode
 * fields into the record through ParameterControls, then forces, dims or hides the dependent
 * controls and data-page displays. The running_ flag swallows the change signals raised by the
 * steps' own forced values. A calculation-mode commit converts the teach table before the cascade
 * and stores the record after it.
 */
#include "params/cascade.h"

#include <QHeaderView>

#include "params/paramcontrols.h"
#include "ui/grid.h"
#include "ui/platform.h"

namespace {

// Dimmed means disabled.
void Dim(std::initializer_list<QWidget*> controls, bool dimmed) {
    for (QWidget* w : controls) w->setEnabled(!dimmed);
}

void Show(std::initializer_list<QWidget*> controls, bool shown) {
    for (QWidget* w : controls) w->setVisible(shown);
}

// Row labels are green within MAX VEC NO and red beyond it. A red cell background marks a group
// value that CheckColourLimits reset.
const QColor ACTIVE_ROW(0, 128, 0);
const QColor INACTIVE_ROW(255, 0, 0);
const QColor RESET_CELL(255, 0, 0);
const QColor PLAIN_CELL(255, 255, 255);

// Column headers of the TEACH TABLE by calculation mode, and in THD RGB.
const QStringList HEADERS[] = {{"X", "Y", "CTO", "INT", "ITO"},
                               {"s", "i", "siTO", "M", "MTO"},
                               {"X", "Y", "INT", "TOL", ""},
                               {"s", "i", "M", "TOL", ""}};
// In THD RGB only the first column has a header; the other headers are blanked.
const QStringList THRESHOLD_HEADERS = {"THD", "", "", "", ""};

// Missing cells are skipped, and only the editable flag changes; other flags are kept.
void SetColumnEditable(QTableWidget* grid, int column, bool editable) {
    for (int r = 0; r < grid->rowCount(); ++r) {
        QTableWidgetItem* cell = grid->item(r, column);
        if (!cell) continue;
        cell->setFlags(editable ? cell->flags() | Qt::ItemIsEditable
                                : cell->flags() & ~Qt::ItemIsEditable);
    }
}

// The row's header item is made on demand, with the row number as its text, so row 0 shows "0".
void ColourRowLabel(QTableWidget* grid, int row, const QColor& colour) {
    QTableWidgetItem* label = grid->verticalHeaderItem(row);
    if (!label) {
        label = new QTableWidgetItem(QString::number(row));
        grid->setVerticalHeaderItem(row, label);
    }
    label->setForeground(colour);
}

}  // namespace

// Binary digital output allows 31, other output modes 5, and color groups lower either by one.
// CheckColourLimits uses the result as the row limit without groups and as the highest group value
// with them.
int ColourLimit(bool colorGroup, int digitalOutmode) {
    const bool binary = digitalOutmode == BINARY;
    if (colorGroup) return binary ? 30 : 4;
    return binary ? 31 : 5;
}

ModeCascade::ModeCascade(Panels& panels, ParameterControls& controls, const ParameterSet& record,
                         Platform& platform)
    : panels_(panels),
      ui_(panels.mainUi),
      controls_(controls),
      record_(record),
      platform_(platform) {
    // activated is emitted for the operator's choice only, not when the program sets a ring.
    for (QComboBox* ring : {ui_.EditPmode, ui_.EditLedMode, ui_.EditDigOutmode, ui_.EditEvalmode,
                            ui_.EditExteach, ui_.EditTrigger})
        connect(ring, &QComboBox::activated, this, &ModeCascade::ApplyModeCascade);
    // Every step of MAX VEC NO counts at once (keys, wheel, arrows, each typed digit): the
    // rows it marks and its limit follow what the operator sees.
    connect(ui_.EditMaxVecNo, &QSpinBox::valueChanged, this, &ModeCascade::ApplyModeCascade);
    // toggled also fires for setChecked, which is why SwitchGroupsOff blocks the switch's signals.
    connect(ui_.EditColorGroups, &QCheckBox::toggled, this, &ModeCascade::ApplyModeCascade);
    // The calculation mode has its own handler because its teach table must be converted before
    // the cascade runs.
    connect(ui_.EditCalcmode, &QComboBox::activated, this,
            &ModeCascade::OnCalculationModeCommitted);
    // Only an operator's edit runs the cascade, not the cells the program writes; queued,
    // so the editor has closed before a message can take its focus.
    connect(ui_.EditGridGroups->itemDelegate(), &QAbstractItemDelegate::commitData, this,
            &ModeCascade::OnGroupCellCommitted, Qt::QueuedConnection);
    connect(ui_.ButtonResetGroupTable, &QPushButton::clicked, this, &ModeCascade::ResetGroupTable);
    connect(ui_.ButtonResetHoldTable, &QPushButton::clicked, this, &ModeCascade::ResetHoldTable);
}

void ModeCascade::ApplyModeCascade() {
    // A value the cascade itself forces into a control comes back here as that control's
    // change: it belongs to the run under way.
    if (running_) return;
    running_ = true;
    // The order matters. Each step reads the fields afresh because an earlier step may have forced
    // a control, e.g. EvaluationStep setting MAX VEC NO and the digital out mode.
    // CheckColourLimits comes last, so it sees the final output mode and group switch.
    PowerStep();
    EvaluationStep();
    HeaderStep();
    TriggerListStep();
    TriggerStep();
    GroupDisplayStep();
    CheckColourLimits();
    emit TeachPanelsToSetUp();
    running_ = false;
}

// The received set goes into the controls first; the cascade then corrects whatever combination it
// does not allow.
void ModeCascade::ParametersArrived() {
    controls_.ParameterSetToControls();
    ApplyModeCascade();
    emit TaughtColoursChanged();
}

void ModeCascade::PowerStep() {
    controls_.ReadModeFields();
    QWidget* power = ui_.SlidePower;
    const int led = RingCode(ui_.EditLedMode);
    // With the LED off, power is forced to static and 0, dynamic external teach falls back to off,
    // and the power controls and dynamic window are locked.
    if (led == LED_OFF) {
        if (RingCode(ui_.EditExteach) == EXTEACH_DYN1) SetRing(ui_.EditExteach, EXTEACH_OFF);
        SetRing(ui_.EditPmode, POWER_STAT);
        ui_.SlidePower->setValue(0);
        Dim({ui_.EditPmode, power, ui_.EditDynWinLo, ui_.EditDynWinHi}, true);
        return;
    }
    // With STAT1, only the power mode is locked to static, and the code below enables the slider.
    // DYN1 locks power entirely and opens the dynamic window instead.
    switch (RingCode(ui_.EditExteach)) {
        case EXTEACH_STAT1:
            SetRing(ui_.EditPmode, POWER_STAT);
            Dim({ui_.EditPmode}, true);
            break;
        case EXTEACH_DYN1:
            SetRing(ui_.EditPmode, POWER_STAT);
            Dim({ui_.EditPmode, power}, true);
            Dim({ui_.EditDynWinLo, ui_.EditDynWinHi}, false);
            return;
        default:
            Dim({ui_.EditPmode, power}, false);
    }
    // With external teach off or STAT1, the power mode decides: dynamic disables the slider and
    // enables the window, static does the reverse.
    const bool dynamic = RingCode(ui_.EditPmode) == POWER_DYN;
    Dim({power}, dynamic);
    Dim({ui_.EditDynWinLo, ui_.EditDynWinHi}, !dynamic);
}

void ModeCascade::SwitchGroupsOff() {
    {
        // Forced by the program, not the operator's change of the switch.
        const QSignalBlocker quiet(ui_.EditColorGroups);
        ui_.EditColorGroups->setChecked(false);
    }
    Dim({ui_.EditColorGroups, ui_.EditGridGroups, ui_.ButtonResetGroupTable}, true);
    Ui::DATAP& d = panels_.datap.ui;
    Show({d.DispGroup, d.LabelDispGroup}, false);
    panels_.grpbigp.widget.hide();
}

void ModeCascade::EvaluationStep() {
    controls_.ReadModeFields();
    // The record holds the mode also when its ring cannot show the code.
    const int calculation = record_.scalars.calculationMode;
    const int evaluation = record_.scalars.evaluationMode;
    // MIN DIST measures the distance to the centres: the colour tolerance is not used.
    SetColumnEditable(ui_.GridCtt, 2, !(evaluation == MIN_DIST && !Is3D(calculation)));
    SetColumnEditable(ui_.GridCtt, 3, !(evaluation == MIN_DIST && Is3D(calculation)));
    Ui::DATAP& d = panels_.datap.ui;
    const std::initializer_list<QWidget*> hitDisplays = {d.DispDeltaC, d.LabelDispDeltaC,
                                                         d.DispCOL, d.LabelDispCOL};
    // Evaluation codes up to MIN_DIST show the hit displays and reopen every control that the
    // other modes lock.
    if (evaluation <= MIN_DIST) {
        Show({d.LedOut0, d.LedOut1, d.LedOut2, d.LedOut3, d.LedOut4}, false);
        Show(hitDisplays, true);
        Dim({ui_.EditMaxVecNo, ui_.EditIntlim, ui_.EditDigOutmode, ui_.EditCalcmode,
             ui_.EditTrigger, ui_.EditColorGroups, ui_.EditGridGroups, ui_.ButtonResetGroupTable},
            false);
    } else {
        const bool threshold = evaluation == THD_RGB;
        Show(hitDisplays, false);
        Show({d.LedOut0, d.LedOut1, d.LedOut2}, true);
        Show({d.LedOut3, d.LedOut4}, !threshold);
        SwitchGroupsOff();
        // THD RGB fixes MAX VEC NO at 3 and the other modes at 5. The resulting valueChanged
        // re-enters ApplyModeCascade, which returns at once while running_ is set.
        ui_.EditMaxVecNo->setValue(threshold ? 3 : 5);
        SetRing(ui_.EditDigOutmode, BINARY);
        Dim({ui_.EditMaxVecNo, ui_.EditDigOutmode}, true);
        // THD RGB also forces intensity limit 0 and a continuous trigger, and locks those controls
        // together with the calculation mode.
        if (threshold) {
            panels_.colbigp.widget.hide();
            ui_.EditIntlim->setValue(0);
            SetRing(ui_.EditTrigger, TRIGGER_CONT);
        }
        Dim({ui_.EditIntlim, ui_.EditCalcmode, ui_.EditTrigger}, threshold);
        // The limits are checked here at once and again at the end of the cascade.
        CheckColourLimits();
    }
    emit CalculationModeApplied(calculation);
}

void ModeCascade::HeaderStep() {
    controls_.ReadModeFields();
    const int calculation = record_.scalars.calculationMode;
    const bool threshold = record_.scalars.evaluationMode == THD_RGB;
    // The calculation mode is clamped to 0..3, so any code picks one of the four header sets: 7
    // uses the last.
    const QStringList& headers =
        threshold ? THRESHOLD_HEADERS : HEADERS[std::clamp(calculation, 0, 3)];
    for (int c = 0; c < TEACH_CELLS; ++c) {
        QTableWidgetItem* header = ui_.GridCtt->horizontalHeaderItem(c);
        if (!header) {
            header = new QTableWidgetItem;
            ui_.GridCtt->setHorizontalHeaderItem(c, header);
        }
        header->setText(headers[c]);
    }
    ShowDataPages(threshold, Is3D(calculation));
}

// The current tab is noted before any tab is hidden. An operator on the 2D or 3D page lands on
// whichever of the two now fits, and THD RGB always switches to the RGB page.
void ModeCascade::ShowDataPages(bool threshold, bool threeD) {
    Ui::DATAP& d = panels_.datap.ui;
    QTabWidget* pages = d.TabDataP1;
    const bool colourSpaceActive =
        pages->currentIndex() == DATA_PAGE_2D || pages->currentIndex() == DATA_PAGE_3D;
    pages->setTabVisible(DATA_PAGE_INT, !threshold);
    pages->setTabVisible(DATA_PAGE_2D, !threshold && !threeD);
    pages->setTabVisible(DATA_PAGE_3D, !threshold && threeD);
    Show({d.DispX, d.LabelDispX, d.DispY, d.LabelDispY, d.DispINT, d.LabelDispINT}, !threshold);
    if (threshold)
        pages->setCurrentIndex(DATA_PAGE_RGB);
    else if (colourSpaceActive)
        pages->setCurrentIndex(threeD ? DATA_PAGE_3D : DATA_PAGE_2D);
}

void ModeCascade::TriggerListStep() {
    controls_.ReadModeFields();
    // The record holds the value even when the ring could not show it (a set read
    // with external teach and an input trigger).
    if (RingCode(ui_.EditExteach) != EXTEACH_OFF && record_.scalars.trigger >= TRIGGER_EXT1)
        SetRing(ui_.EditTrigger, TRIGGER_CONT);
    controls_.UpdateTriggerList();
}

void ModeCascade::TriggerStep() {
    controls_.ReadModeFields();
    const int trigger = RingCode(ui_.EditTrigger);
    // A trigger above TRIGGER_SELF turns external teach off and locks it.
    if (trigger > TRIGGER_SELF) SetRing(ui_.EditExteach, EXTEACH_OFF);
    Dim({ui_.EditExteach}, trigger > TRIGGER_SELF);
    const bool para = trigger == TRIGGER_PARA;
    Dim({ui_.SelectParaSet0, ui_.SelectParaSet1}, !para);
    // Checking the button selects the set, as the operator's click would.
    if (!para) ui_.SelectParaSet0->setChecked(true);
    // The trigger LED shows whenever external teach is on or the trigger is not continuous.
    const bool triggered = RingCode(ui_.EditExteach) != EXTEACH_OFF || trigger != TRIGGER_CONT;
    panels_.datap.ui.LedTrig->setVisible(triggered);
}

void ModeCascade::GroupDisplayStep() {
    controls_.ReadModeFields();
    const bool groups = ui_.EditColorGroups->isChecked();
    Ui::DATAP& d = panels_.datap.ui;
    Show({d.DispGroup, d.LabelDispGroup}, groups);
    // Without groups the group display is hidden, and so is the large group panel.
    if (!groups) panels_.grpbigp.widget.hide();
}

// With groups and binary output, the limit is 30 and MAX VEC NO may reach TEACH_ROWS, while each
// group cell above 30 is reset to 0 and painted red. Without groups and with non-binary output,
// the row limit is 5, so MAX VEC NO 8 becomes 5 after a message.
void ModeCascade::CheckColourLimits() {
    controls_.ReadModeFields();
    const bool groups = ui_.EditColorGroups->isChecked();
    const int limit = ColourLimit(groups, RingCode(ui_.EditDigOutmode));
    // With groups the outputs carry the group, so all rows can be active, but no more.
    const int rowLimit = groups ? TEACH_ROWS : limit;
    if (ui_.EditMaxVecNo->value() > rowLimit) {
        ui_.TabMain1->setCurrentIndex(PAGE_PARAMETER);
        platform_.Message("INFO!", LimitTexts::MAX_VEC_NO);
        const QSignalBlocker quiet(ui_.EditMaxVecNo);  // the check's own correction
        ui_.EditMaxVecNo->setValue(rowLimit);
    }
    if (groups) {
        bool reset = false;
        QTableWidget* grid = ui_.EditGridGroups;
        for (int r = 0; r < TEACH_ROWS; ++r) {
            // Cells within the limit get the plain background back, so an earlier red mark clears
            // once the value fits.
            const bool tooHigh = CellWord(grid, r, 0) > limit;
            if (tooHigh) SetCellWord(grid, r, 0, 0);
            if (QTableWidgetItem* cell = grid->item(r, 0))
                cell->setBackground(tooHigh ? RESET_CELL : PLAIN_CELL);
            reset = reset || tooHigh;
        }
        if (reset) {
            ui_.TabMain1->setCurrentIndex(PAGE_GROUP_HOLD);
            platform_.Message("INFO!", LimitTexts::GROUP);
        }
    }
    // Read again because MAX VEC NO or group cells may have just changed.
    controls_.ReadModeFields();
    MarkActiveRows(ui_.EditMaxVecNo->value());
}

// The three teach-row tables mark rows 0 to activeRows-1. The hold table has one row more, so
// activeRows 3 marks its rows 0 to 3.
void ModeCascade::MarkActiveRows(int activeRows) {
    for (QTableWidget* grid : {ui_.GridCtt, ui_.GridSpecification, ui_.EditGridGroups})
        for (int r = 0; r < TEACH_ROWS; ++r)
            ColourRowLabel(grid, r, r < activeRows ? ACTIVE_ROW : INACTIVE_ROW);
    // The failure row comes first in the HOLD TABLE.
    for (int r = 0; r <= TEACH_ROWS; ++r)
        ColourRowLabel(ui_.EditGridHold, r, r <= activeRows ? ACTIVE_ROW : INACTIVE_ROW);
}

void ModeCascade::OnCalculationModeCommitted() {
    // Read before ControlsToParameterSet stores the new mode. The table is converted from the old
    // mode to the new one, and the record is written again after the cascade, which may have
    // forced further controls.
    const int oldMode = record_.scalars.calculationMode;
    controls_.ControlsToParameterSet();
    controls_.ConvertTeachTable(oldMode, record_.scalars.calculationMode);
    ApplyModeCascade();
    controls_.ControlsToParameterSet();
    emit TaughtColoursChanged();
}

void ModeCascade::OnGroupCellCommitted() {
    // The group page is shown again afterwards, since a limit message may have switched tabs.
    ApplyModeCascade();
    ui_.TabMain1->setCurrentIndex(PAGE_GROUP_HOLD);
}

void ModeCascade::ResetGroupTable() {
    if (!platform_.Confirm("ATTENTION!", "Do you really want to reset the table?")) return;
    // Every group cell is set to 0, and any red marking left by CheckColourLimits is cleared.
    for (int r = 0; r < TEACH_ROWS; ++r) {
        SetCellWord(ui_.EditGridGroups, r, 0, 0);
        ui_.EditGridGroups->item(r, 0)->setBackground(PLAIN_CELL);
    }
}

void ModeCascade::ResetHoldTable() {
    if (!platform_.Confirm("ATTENTION!", "Do you really want to reset the table?")) return;
    const int value = ui_.EditResetHold->value();
    // Every hold row, the failure row included, receives the reset-hold spin box value.
    for (int r = 0; r <= TEACH_ROWS; ++r)
        SetCellWord(ui_.EditGridHold, r, 0, static_cast<uint16_t>(value));
}
