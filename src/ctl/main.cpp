// chromik-ctl: the colour sensor from the command line, for production lines and test
// benches without a screen.

#include <QCoreApplication>
#include <csignal>
#include <cstdio>

#include "core/termination.h"
#include "core/wait.h"
#include "ctl/commands.h"
#include "ctl/options.h"

int main(int argc, char* argv[]) {
    UseQtEventDispatcher();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("chromik-ctl");
    const ParseResult parsed = ParseOptions(app.arguments().mid(1));
    const CtlOptions& options = parsed.options;
    if (options.help) {
        std::fputs(qPrintable(HelpText(options.command)), stdout);
        return 0;
    }
    if (!parsed.error.isEmpty()) {
        PrintError("chromik-ctl: " + parsed.error);
        PrintError("Try 'chromik-ctl --help'.");
        return static_cast<int>(ExitStatus::UsageOrFile);
    }
    // A file-size limit and a reader that has gone are write errors with a reason, not
    // a silent end with triggered sending still on.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    CtlSession session(options, QCoreApplication::applicationDirPath());
    // Up to here Ctrl+C ends the program at once, also inside a read from a FIFO.
    const ExitStatus prepared = session.Prepare();
    if (prepared != ExitStatus::Ok) return static_cast<int>(prepared);
    OnTerminationSignal([&session] { session.Interrupt(); });
    return static_cast<int>(session.Run());
}
