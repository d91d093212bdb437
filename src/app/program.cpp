/*
 * Builds and wires all state of one run. The constructor's initialisers hand each part references
 * to the parts it works with, then connect command-bar, panel and helper signals to their
 * handlers. StartUp resets the flags, reads the saved settings and brings the panels into line
 * with the modes, then, holding the operation token, shows the window and tries to connect. A
 * close request clears GO, saves the settings and ends the event loop; the destructor closes the
 * TCP link and the COM port.
 */
#include "app/program.h"

#include <QApplication>

#include "app/branding.h"
#include "app/helptexts.h"
#include "ui/platform.h"

// Members are built in declaration order, not this list's order, and each part gets references
// only to members declared before it. programDir is moved only into the last member, after every
// earlier initialiser has used it.
Program::Program(Platform& platform, QString programDir)
    : panels(window.panels),
      commandBar(panels, flags),
      operations(commandBar.operations),
      report(panels, commandBar),
      link(flags, report, programDir),
      help(platform),
      password(panels, platform),
      paramControls(panels.mainUi, parameterSet),
      cascade(panels, paramControls, parameterSet, platform),
      parameterFile(platform, paramControls, cascade, parameterSet, paths.parameterFile),
      transfer(link, flags, parameterSet, paramControls, cascade, parameterFile),
      attributes(panels, platform, paths.tableAttributesFile),
      graphs(panels, parameterSet, attributes.rowColors),
      displays(panels, graphs),
      acquisition(link, flags, parameterSet, displays, transfer),
      comm(panels, link, flags, report, operations, transfer, programDir),
      panelSettings(programDir, window, comm, attributes, paths, *panels.mainUi.EditID),
      hardwareInfo(link, flags, platform, transfer, paramControls, parameterSet, calibration,
                   panels.mainUi, paths.hardwareIniFile),
      teachTable(panels, flags, paramControls, graphs, displays, attributes, platform,
                 TEACH_TABLE_HELP),
      meanTeach(panels, flags, parameterSet, paramControls, graphs, acquisition, operations,
                platform),
      recordTeach(panels, link, flags, paramControls, graphs, acquisition, teachTable, meanTeach,
                  operations, platform),
      calibrationPage(panels, link, flags, calibration, operations, acquisition, displays,
                      platform),
      recording(panels, link, flags, operations, acquisition, displays, graphs, platform,
                paths.recordFile),
      scopeDisplay(panels, scope, paramControls, parameterSet),
      scopeScan(panels, link, scope, scopeDisplay, operations),
      scopePrint(panels, platform),
      programDir_(std::move(programDir)) {
    missingHelp_ = help.Install(panels.All(), HELP_TABLES, HELP_TABLE_COUNT);
    connect(&commandBar, &CommandBar::SendRequested, this, [this] { transfer.SendParameters(); });
    connect(&commandBar, &CommandBar::GetRequested, this, [this] { transfer.GetParameters(); });
    connect(&commandBar, &CommandBar::GoRequested, this, &Program::OnButtonGo);
    // Writing the hardware-info file holds the token like any transfer; while another operation
    // has it, the click does nothing.
    connect(panels.mainUi.ButtonGenHwInfoFile, &QPushButton::clicked, this, [this] {
        const RunningOperation operation(operations, DimMode::Transfer);
        if (!operation) return;
        hardwareInfo.WriteHardwareInfoFile();
    });
    connect(panels.scopep.ui.ButtonPrintScopeGraph, &QPushButton::clicked, this,
            [this] { scopePrint.PrintScope(panelSettings.sensorId); });
    // The identification is taken only once editing finishes, not on every keystroke.
    connect(panels.mainUi.EditID, &QLineEdit::editingFinished, this,
            [this] { SetSensorId(panels.mainUi.EditID->text()); });
    // New taught colours redraw the tolerance bands and replot the live graphs on the frame
    // currently shown.
    connect(&cascade, &ModeCascade::TaughtColoursChanged, this, [this] {
        graphs.DrawTeachTolerances();
        graphs.PlotLiveGraphs(graphs.ShownFrame());
    });
    connect(&attributes, &TableAttributes::RowColorsChanged, &graphs,
            &LiveGraphs::DrawTeachTolerances);
    connect(&meanTeach, &MeanValueTeach::TeachAvailabilityChanged, &commandBar,
            &CommandBar::SetTeachAvailable);
    connect(&cascade, &ModeCascade::TeachPanelsToSetUp, &meanTeach,
            &MeanValueTeach::SetUpTeachPanels);
    connect(&cascade, &ModeCascade::CalculationModeApplied, &graphs,
            &LiveGraphs::ApplyCalculationMode);
    // A committed row number: arrows and the wheel commit at once, typing on Enter.
    panels.mainUi.EditNo->setKeyboardTracking(false);
    connect(panels.mainUi.EditNo, &QSpinBox::valueChanged, &graphs,
            &LiveGraphs::DrawIntensityBand);
    connect(&window, &MainWindow::CloseRequested, this, &Program::OnCloseRequest);
    connect(panels.mainUi.TabMain1, &QTabWidget::currentChanged, this, &Program::OnMainTabChanged);
    connect(&comm, &CommunicationPage::Accepted, this, &Program::OnAccept);
}

Program::~Program() { Shutdown(); }

void Program::StartUp() {
    // Value-initialised flags: StartUp begins from the defaults, whatever earlier calls on this
    // object set.
    flags = ProgramFlags{};
    Ui::MAINP& m = panels.mainUi;
    DrawBrandingBlock(m.DecoBanner, programDir_);
    paramControls.ControlsToParameterSet();
    panelSettings.ReadPanelSettings();
    panels.mainUi.DispRecFile->setText(paths.recordFile);
    // Going through SetSensorId, not just the field, cuts the identification read from the file to
    // 100 characters and puts it on all four displays.
    SetSensorId(panelSettings.sensorId);
    attributes.ApplyRowColors();
    m.TabMain1->setCurrentIndex(PAGE_PARAMETER);
    panels.datap.ui.TabDataP1->setCurrentIndex(DATA_PAGE_3D);
    // The offset-compensation tab stays hidden until a correct password makes it visible.
    m.TabMain1->setTabVisible(PAGE_OFFSET_COMPENSATION, false);
    panels.ShowChildPanel(&panels.datap.widget);
    // The panels agree with the modes also when no sensor answers; set before the window
    // is shown, its graphs are drawn once.
    cascade.ApplyModeCascade();
    panelSettings.ReadCommunicationSettings();
    // Dimming processes events: with the window still hidden that paints nothing, so its
    // first paint (in TryToConnect) already shows "TRY TO CONNECT!" instead of being
    // followed at once by a repaint for it.
    const RunningOperation operation(operations, DimMode::Transfer);
    if (flags.closeRequested) return;  // a stop signal came while the buttons were dimmed
    window.show();
    // Without a window manager nothing gives a new window the keyboard, and F9 to F12
    // would go nowhere until the first click.
    window.activateWindow();
    // It tries to connect only with the token held; the guard gives the token back when StartUp
    // returns, after TryToConnect.
    if (operation) comm.TryToConnect();
}

void Program::Shutdown() {
    link.CloseTcp();
    link.CloseComPort();
}

void Program::OnButtonGo() {
    // GO takes the token in Go mode, so SEND, GET and the memory toggles stay usable while
    // RunGoLoop runs; the guard releases the token when the loop returns.
    const RunningOperation operation(operations, DimMode::Go);
    if (!operation) return;
    paramControls.ControlsToParameterSet();
    panels.ShowChildPanel(&panels.datap.widget);
    graphs.DrawTeachTolerances();
    acquisition.RunGoLoop();
}

void Program::SetSensorId(const QString& text) {
    // left() keeps at most SENSOR_ID_CHARS characters: 120 typed characters keep the first 100,
    // and shorter text stays whole. EditID itself gets the cut text back.
    const QString id = text.left(SENSOR_ID_CHARS);
    panelSettings.sensorId = id;
    for (QLineEdit* display : {panels.mainUi.EditID, panels.mainUi.DispRecSensorId,
                               panels.colbigp.ui.DispBigColId, panels.grpbigp.ui.DispBigGroupId})
        display->setText(id);
}

void Program::OnAccept() {
    panelSettings.WritePanelSettings();
    panels.mainUi.TabMain1->setCurrentIndex(PAGE_PARAMETER);
}

void Program::OnCloseRequest() {
    // Clearing goRunning ends a running GO or measurement loop. closeRequested lets StartUp return
    // before showing the window when the close comes while its buttons are dimmed.
    flags.goRunning = false;
    flags.closeRequested = true;
    panelSettings.WritePanelSettings();
    // exit(), not quit(): quit() would send the windows another close request. Queued,
    // so a loop running inside a callback unwinds first.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void Program::OnMainTabChanged(int index) {
    // Leaving for the communication or scope settings page stops GO by clearing goRunning; the
    // recording page is only told that it is shown.
    if (index == PAGE_RECORDING) {
        recording.PageShown();
    } else if (index == PAGE_COMMUNICATION) {
        flags.goRunning = false;
        report.DimLinkButtons();
        comm.RefreshComPortList();
    } else if (index == PAGE_SCOPE_SETTINGS) {
        flags.goRunning = false;
        panels.ShowChildPanel(&panels.scopep.widget);
    }
}
