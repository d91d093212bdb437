#pragma once
// A link of the test's own to a simulated sensor, beside the program or chromik-ctl
// under test: its reports go to a log the test can show.

#include <gtest/gtest.h>

#include "core/flags.h"
#include "core/parameterset.h"
#include "link/link.h"
#include "link/sensorops.h"
#include "support/sim_process.h"

class QuietReporter : public LinkReporter {
  public:
    void ShowStatus(const QString&) override {}
    void AppendLog(const QString& text) override { log += text; }
    void DimLinkButtons() override {}
    void ShowCommunicationPage() override {}
    QString log;
};

// Set 0 of the sensor's RAM, reserved words included.
inline ParameterSet SensorSet(const SimProcess& sim) {
    ProgramFlags flags;
    QuietReporter reporter;
    SensorLink link(flags, reporter, sim.Dir());
    link.settings.ipAddress = "127.0.0.1";
    link.settings.portNumber = QString::number(sim.TcpPort());
    ParameterSet set{};
    EXPECT_TRUE(link.ConnectTcp() && ReadParameterBlocks(link, set, 0, MemorySelect::Ram).ok)
        << reporter.log.toStdString();
    link.CloseTcp();
    return set;
}
