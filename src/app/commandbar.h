#pragma once
// The command bar: SEND, GET, GO, STOP, the memory and parameter-set toggles, and the
// dimming of every control that starts a transaction. Which controls are usable is
// one function of the running operation, the link and the evaluation mode, so no
// page can undim what an operation dimmed.

#include <QButtonGroup>
#include <QList>
#include <QObject>

#include "core/flags.h"
#include "core/operation.h"
#include "ui/panels.h"

class CommandBar : public QObject, public CommandButtons {
    Q_OBJECT
  public:
    CommandBar(Panels& panels, ProgramFlags& flags);

    // The one operation token of the program; its holder dims this bar.
    OperationToken operations{*this};

    // Go mode leaves the controls that only queue their work usable. STOP and the
    // parameter-set toggles are never touched; undimming leaves the change-baud-rate
    // and hardware-info buttons dimmed until a connect succeeds.
    void SetButtonsDimmed(DimMode mode, bool dimmed) override;
    // Change baud rate and hardware info need a sensor that answered.
    void SetLinkButtonsLive(bool live);
    // The teach buttons have no use in the threshold evaluation mode.
    void SetTeachAvailable(bool available);

  signals:
    // SEND and GET outside GO, with the buttons dimmed while the receiver runs.
    void SendRequested();
    void GetRequested();
    void GoRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ApplyDimming();
    // SEND and GET during GO only raise their pending flag.
    void RunOrQueue(bool& pending, void (CommandBar::*request)());

    Ui::MAINP& ui_;
    ProgramFlags& flags_;
    QButtonGroup memoryGroup_;
    QButtonGroup parameterSetGroup_;
    QList<QWidget*> transferOnly_;  // usable during GO: they only queue their work
    QList<QWidget*> always_;
    QList<QWidget*> linkButtons_;
    bool dimmed_ = false;
    DimMode mode_ = DimMode::Transfer;
    bool linkButtonsLive_ = false;
    bool teachAvailable_ = true;
};
