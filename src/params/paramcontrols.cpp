/*
 * Binds the parameter record's scalar fields and teach table to the main panel's rings, spin
 * boxes, slider, check box and word grids, and copies values in both directions. Each binding
 * pairs one ParameterScalars field with one control. Generic readers and writers pick their action
 * from the control's widget type, so one list serves both directions and its order is the order of
 * writing. Rings either use their item index as the code or carry explicit codes as item data. The
 * EditGridHold grid serves twice: its cell (0,0) is the holdFail scalar, and rows 1 to TEACH_ROWS
 * hold the per-row hold values.
 */
#include "params/paramcontrols.h"

#include <QCheckBox>

#include "ui/grid.h"

// Item data wins over the position. With no current item the data is invalid and the result is the
// index -1.
int RingCode(const QComboBox* ring) {
    const QVariant data = ring->currentData();
    return data.isValid() ? data.toInt() : ring->currentIndex();
}

// Reading an empty ring keeps the record's value: an unknown sensor value is shown as
// missing, never altered.
void SetRing(QComboBox* ring, int code) {
    int index = ring->findData(code);
    // A code found nowhere selects nothing (index -1) on a ring that carries codes. A ring without
    // codes takes the code as its index when it is in range: code 5 on a three-item ring gives -1,
    // and code 2 selects the third item.
    if (index < 0 && !ring->itemData(0).isValid()) index = code < ring->count() ? code : -1;
    ring->setCurrentIndex(index);
}

namespace {

// Rings whose item order is not their code order carry the code as item data.
void SetRingCodes(QComboBox* ring, std::initializer_list<int> codes) {
    int i = 0;
    // Codes must be given in item order; items past the end of the list keep no data.
    for (int code : codes) ring->setItemData(i++, code);
}

// A control of none of these types leaves the field unchanged, and a grid contributes only its
// cell (0,0).
void ReadControl(const QWidget* control, uint16_t& field) {
    if (auto* ring = qobject_cast<const QComboBox*>(control)) {
        if (ring->currentIndex() >= 0) field = static_cast<uint16_t>(RingCode(ring));
    } else if (auto* spin = qobject_cast<const QSpinBox*>(control)) {
        field = static_cast<uint16_t>(spin->value());
    } else if (auto* slider = qobject_cast<const QSlider*>(control)) {
        field = static_cast<uint16_t>(slider->value());
    } else if (auto* box = qobject_cast<const QCheckBox*>(control)) {
        field = box->isChecked() ? 1 : 0;
    } else if (auto* grid = qobject_cast<const QTableWidget*>(control)) {
        field = CellWord(grid, 0, 0);
    }
}

void WriteControl(QWidget* control, uint16_t value) {
    // Mirrors ReadControl type by type; a check box is ticked for any nonzero value.
    if (auto* ring = qobject_cast<QComboBox*>(control))
        SetRing(ring, value);
    else if (auto* spin = qobject_cast<QSpinBox*>(control))
        spin->setValue(value);
    else if (auto* slider = qobject_cast<QSlider*>(control))
        slider->setValue(value);
    else if (auto* box = qobject_cast<QCheckBox*>(control))
        box->setChecked(value != 0);
    else if (auto* grid = qobject_cast<QTableWidget*>(control))
        SetCellWord(grid, 0, 0, value);
}

// Offered by the trigger ring after its first two items while extern teach is off. The ring
// carries no item data, so their positions are their codes.
const char* const TRIGGER_INPUT_MODES[] = {"EXT1", "EXT2", "EXT3", "TRANS", "PARA"};

}  // namespace

ParameterControls::ParameterControls(Ui::MAINP& ui, ParameterSet& record)
    : ui_(ui),
      record_(record),
      bindings_{
          // EXTERN TEACH before TRIGGER: it decides which trigger modes the ring offers.
          {&ParameterScalars::externTeach, ui.EditExteach, true},
          {&ParameterScalars::power, ui.SlidePower, false},
          {&ParameterScalars::powerMode, ui.EditPmode, true},
          {&ParameterScalars::average, ui.EditAverage, false},
          {&ParameterScalars::evaluationMode, ui.EditEvalmode, true},
          {&ParameterScalars::holdFail, ui.EditGridHold, false},
          {&ParameterScalars::intlim, ui.EditIntlim, false},
          {&ParameterScalars::maxVecNo, ui.EditMaxVecNo, true},
          {&ParameterScalars::digitalOutmode, ui.EditDigOutmode, true},
          {&ParameterScalars::trigger, ui.EditTrigger, true},
          {&ParameterScalars::calculationMode, ui.EditCalcmode, true},
          {&ParameterScalars::dynwinLo, ui.EditDynWinLo, false},
          {&ParameterScalars::dynwinHi, ui.EditDynWinHi, false},
          {&ParameterScalars::colorGroup, ui.EditColorGroups, true},
          {&ParameterScalars::ledMode, ui.EditLedMode, true},
          {&ParameterScalars::gain, ui.EditGain, false},
          {&ParameterScalars::integral, ui.EditIntegral, false},
          {&ParameterScalars::powerExtern, ui.EditPowerExtern, false},
      } {
    SetRingCodes(ui_.EditDigOutmode, {BINARY, DIRECT_LO, DIRECT_HI});
    // Gain items carry the codes 1 to 8, so a gain of 0 shows no selection instead of the first
    // item.
    SetRingCodes(ui_.EditGain, {1, 2, 3, 4, 5, 6, 7, 8});
    for (QTableWidget* grid : {ui_.GridCtt, ui_.EditGridGroups, ui_.EditGridHold})
        grid->setItemDelegate(new WordDelegate(grid));
    // Defaults until a record is written: every teach cell 1, every group 0.
    for (int r = 0; r < TEACH_ROWS; ++r) {
        for (int c = 0; c < TEACH_CELLS; ++c) SetCellWord(ui_.GridCtt, r, c, 1);
        SetCellWord(ui_.EditGridGroups, r, 0, 0);
    }
    // Covers TEACH_ROWS + 1 rows: row 0 is the holdFail cell read by its binding, and rows 1 on
    // are the rows' hold values, all starting at 10.
    for (int r = 0; r <= TEACH_ROWS; ++r) SetCellWord(ui_.EditGridHold, r, 0, 10);

    // The power slider's value is echoed as text on every change, including changes written by the
    // program.
    connect(ui_.SlidePower, &QSlider::valueChanged, this,
            [this](int v) { ui_.DispPowerValue->setText(QString::number(v)); });
}

// Reads the scalars first in binding order, then every teach row. Hold values are read one grid
// row down because row 0 belongs to holdFail.
void ParameterControls::ControlsToParameterSet() {
    for (const ScalarBinding& b : bindings_) ReadControl(b.control, record_.scalars.*b.field);
    for (int r = 0; r < TEACH_ROWS; ++r) {
        TeachVector& row = record_.table[r];
        row.group = CellWord(ui_.EditGridGroups, r, 0);
        row.hold = CellWord(ui_.EditGridHold, r + 1, 0);
        for (int c = 0; c < TEACH_CELLS; ++c) row.cell[c] = CellWord(ui_.GridCtt, r, c);
    }
}

// Reads only the bindings flagged as mode controls and leaves the rest of the record and the teach
// table as they are; the scope reads the current calculation mode this way.
void ParameterControls::ReadModeFields() {
    for (const ScalarBinding& b : bindings_)
        if (b.modeControl) ReadControl(b.control, record_.scalars.*b.field);
}

void ParameterControls::ParameterSetToControls() {
    // Values written by the program are not the operator's change of the switch or of
    // MAX VEC NO: the cascade runs once they are all in place.
    const QSignalBlocker quietGroups(ui_.EditColorGroups), quietRows(ui_.EditMaxVecNo);
    for (const ScalarBinding& b : bindings_) {
        WriteControl(b.control, record_.scalars.*b.field);
        // The trigger list is rebuilt right after extern teach is written and before the trigger
        // binding, so the ring already holds the item that the record's code selects.
        if (b.control == ui_.EditExteach) UpdateTriggerList();
    }
    for (int r = 0; r < TEACH_ROWS; ++r) {
        SetCellWord(ui_.EditGridGroups, r, 0, record_.table[r].group);
        SetCellWord(ui_.EditGridHold, r + 1, 0, record_.table[r].hold);
    }
    // The teach cells go last, through the same routine ConvertTeachTable uses.
    TeachTableToGrid();
}

void ParameterControls::TeachTableToGrid() {
    for (int r = 0; r < TEACH_ROWS; ++r)
        for (int c = 0; c < TEACH_CELLS; ++c)
            SetCellWord(ui_.GridCtt, r, c, record_.table[r].cell[c]);
}

void ParameterControls::ConvertTeachTable(int oldMode, int newMode) {
    // Only a change between a 3D and a non-3D mode converts the vectors; otherwise the table and
    // grid stay untouched. Groups and holds are never redrawn here.
    if (Is3D(oldMode) == Is3D(newMode)) return;
    ConvertTeachVectors(record_.table, oldMode, newMode);
    TeachTableToGrid();
}

void ParameterControls::UpdateTriggerList() {
    QComboBox* ring = ui_.EditTrigger;
    if (RingCode(ui_.EditExteach) == EXTEACH_OFF) {
        // Items are added only while the ring has at most its two base items, so repeated calls
        // never list the modes twice.
        if (ring->count() <= 2)
            for (const char* mode : TRIGGER_INPUT_MODES) ring->addItem(mode);
        return;
    }
    while (ring->count() > 2) ring->removeItem(ring->count() - 1);
}
