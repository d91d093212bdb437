/*
 * Turns chromik-ctl's arguments into CtlOptions and writes its help texts. Each option is an
 * OptionRule holding its name, whether it takes a value, a bit mask of the commands it belongs to,
 * and a setter that stores the value and says whether it was acceptable. ParseOptions walks the
 * arguments once, giving positional ones to TakePositional and options to TakeOption, and stops at
 * the first error. It then checks what the whole command line needs. A command's own options must
 * come after the command; only the rules for all commands, the link options, may stand before it.
 */
#include "ctl/options.h"

#include <functional>

#include "link/settings.h"

namespace {

// Commands an option belongs to, as bits.
constexpr unsigned Bit(Command c) { return 1u << static_cast<unsigned>(c); }
// All bits set: the mask of the link options. TakeOption compares against it exactly, so only
// these rules are accepted before a command is named.
constexpr unsigned ALL_COMMANDS = ~0u;

// A name and its command.
struct CommandName {
    const char* name;
    Command command;
};
// One table serves both directions: CommandNamed finds a command by its exact, case-sensitive
// name, and NameOf finds the name for error texts.
const CommandName COMMANDS[] = {{"identify", Command::Identify}, {"get", Command::Get},
                                {"send", Command::Send},         {"record", Command::Record},
                                {"watch", Command::Watch},       {"hwinfo", Command::HwInfo},
                                {"publish", Command::Publish}};

// Sets a value; false when the value is not acceptable.
using Setter = std::function<bool(CtlOptions&, const QString&)>;

// How one option is parsed: takesValue decides whether TakeOption consumes a value, and commands
// is a mask of Bit values.
struct OptionRule {
    QString name;
    bool takesValue;
    unsigned commands;
    Setter set;
    bool selectsLink = false;  // --com, --device, --tcp: only one of them
};

// Decimal digits only: no sign, no blanks, no other base.
bool ToInt(const QString& text, int low, int high, int& out) {
    // At most ten characters, all digits, so toLongLong below cannot overflow, and a sign, a blank
    // or "0x" is refused. Leading zeros pass: "0080" gives 80.
    if (text.isEmpty() || text.size() > 10) return false;
    for (QChar c : text)
        if (c < '0' || c > '9') return false;
    const long long value = text.toLongLong();
    // The range is checked before out is written, so out keeps its value on any refusal.
    if (value < low || value > high) return false;
    out = value;
    return true;
}

bool SetBaud(CtlOptions& o, const QString& text) {
    // The text must equal the rate written plainly: "115200" matches and "0115200" does not. The
    // index into BAUD_RATES is stored, not the rate.
    for (int i = 0; i < BAUD_RATE_COUNT; ++i)
        if (text == QString::number(BAUD_RATES[i])) {
            o.baudIndex = static_cast<uint16_t>(i);
            return true;
        }
    return false;
}

// HOST, HOST:PORT, and an IPv6 address as URLs write it: [::1] or [::1]:PORT.
bool SetTcp(CtlOptions& o, const QString& text) {
    // The link kind is set before the text is checked; a bad text ends the parse with an error
    // anyway.
    o.link = LinkKind::Tcp;
    qsizetype colon = -1;
    // Bracket form: "[::1]:10001" gives host "::1" and port "10001", and "[::1]" keeps the port
    // already in o. "[::1]x" and a missing "]" are refused.
    if (text.startsWith('[')) {
        const qsizetype close = text.indexOf(']');
        if (close < 0) return false;
        o.host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(':')) return false;
        if (!rest.isEmpty()) colon = close + 1;
    } else {
        // Two colons or more: an IPv6 address without a port.
        colon = text.count(':') == 1 ? text.indexOf(':') : -1;
        o.host = colon < 0 ? text : text.left(colon);
    }
    if (colon >= 0) o.port = text.mid(colon + 1);
    int port = 0;
    // The port is checked whether it came from the text or was already in o. "host:" leaves an
    // empty port and is refused, as is an empty host such as "[]" or ":80".
    return !o.host.isEmpty() && ToInt(o.port, 1, 65535, port);
}

bool SetMemory(CtlOptions& o, const QString& text) {
    // Lower case only: "RAM" is refused.
    if (text == "ram")
        o.memory = MemorySelect::Ram;
    else if (text == "eeprom")
        o.memory = MemorySelect::Eeprom;
    else
        return false;
    return true;
}

// Commands that move a parameter set and so take --set. Publish is among them because its commands
// from the broker get and send sets.
const unsigned TRANSFERS =
    Bit(Command::Get) | Bit(Command::Send) | Bit(Command::HwInfo) | Bit(Command::Publish);
// What publish does with a parameter file from the control room is what send does.
const unsigned SENDERS = Bit(Command::Send) | Bit(Command::Publish);
// Commands that need -o FILE, as CheckComplete demands. Watch writes to standard output, and send
// reads its file as a positional argument.
const unsigned WRITERS = Bit(Command::Get) | Bit(Command::Record) | Bit(Command::HwInfo);

// A publish option that takes a text as it stands (not empty).
OptionRule PublishText(const char* name, QString PublishOptions::*field) {
    return {name, true, Bit(Command::Publish), [field](CtlOptions& o, const QString& v) {
                o.publish.*field = v;
                return !v.isEmpty();
            }};
}

// The assignment yields true, so a switch never fails.
OptionRule PublishSwitch(const char* name, bool PublishOptions::*field) {
    return {name, false, Bit(Command::Publish),
            [field](CtlOptions& o, const QString&) { return o.publish.*field = true; }};
}

QList<OptionRule> PublishRules() {
    const unsigned publish = Bit(Command::Publish);
    return {
        PublishText("--broker", &PublishOptions::broker),
        PublishText("--prefix", &PublishOptions::prefix),
        PublishText("--sensor-id", &PublishOptions::sensorId),
        PublishText("--cafile", &PublishOptions::caFile),
        PublishText("--cert", &PublishOptions::certFile),
        PublishText("--key", &PublishOptions::keyFile),
        PublishText("--user", &PublishOptions::user),
        PublishText("--password-file", &PublishOptions::passwordFile),
        PublishSwitch("--accept-commands", &PublishOptions::acceptCommands),
        PublishSwitch("--insecure", &PublishOptions::insecure),
        {"--max-rate", true, publish,
         [](CtlOptions& o, const QString& v) {
             bool ok = false;
             o.publish.maxRate = v.toDouble(&ok);
             return ok && o.publish.maxRate > 0 && o.publish.maxRate <= 1e6;
         }},
        {"--buffer", true, publish,
         [](CtlOptions& o, const QString& v) { return ToInt(v, 1, 10000000, o.publish.buffer); }},
        {"--qos", true, publish,
         [](CtlOptions& o, const QString& v) { return ToInt(v, 0, 1, o.publish.qos); }},
        {"--keepalive", true, publish,
         [](CtlOptions& o, const QString& v) { return ToInt(v, 5, 3600, o.publish.keepAlive); }},
    };
}

const QList<OptionRule>& Rules() {
    // Each rule gives its name, whether it takes a value, its command mask and its setter. A final
    // true marks one of the three link choices.
    static const QList<OptionRule> rules = {
        {"--com", true, ALL_COMMANDS,
         [](CtlOptions& o, const QString& v) {
             int n = 0;
             // The link kind is set before the number is checked. A value in 1..65535 fits the
             // uint16_t it is stored in.
             o.link = LinkKind::Com;
             if (!ToInt(v, 1, 65535, n)) return false;
             o.comPort = static_cast<uint16_t>(n);
             return true;
         },
         true},
        {"--device", true, ALL_COMMANDS,
         [](CtlOptions& o, const QString& v) {
             // An empty path is refused.
             o.link = LinkKind::Device;
             o.device = v;
             return !v.isEmpty();
         },
         true},
        {"--tcp", true, ALL_COMMANDS, SetTcp, true},
        {"--baud", true, ALL_COMMANDS, SetBaud},
        {"--set", true, TRANSFERS,
         [](CtlOptions& o, const QString& v) { return ToInt(v, 0, 1, o.setIndex); }},
        {"--from", true, Bit(Command::Get), SetMemory},
        {"--to", true, SENDERS, SetMemory},
        {"--force", false, SENDERS,
         [](CtlOptions& o, const QString&) { return o.force = true; }},
        {"--allow-defaults", false, SENDERS,
         [](CtlOptions& o, const QString&) { return o.allowDefaults = true; }},
        {"--keep-going", false, Bit(Command::Record) | Bit(Command::Watch),
         [](CtlOptions& o, const QString&) { return o.keepGoing = true; }},
        {"-o", true, WRITERS,
         [](CtlOptions& o, const QString& v) {
             // "-o -" reaches here as a value, since TakeOption takes the next argument before the
             // loop could see "-" as positional.
             o.file = v;
             return !v.isEmpty();
         }},
        {"--count", true, Bit(Command::Record) | Bit(Command::Watch) | Bit(Command::Publish),
         [](CtlOptions& o, const QString& v) { return ToInt(v, 1, 1 << 30, o.count); }},
        {"--interval", true, Bit(Command::Record),
         [](CtlOptions& o, const QString& v) {
             bool ok = false;
             // Zero is accepted here and raised to MIN_RECORD_INTERVAL when recording; the upper
             // limit is a year of seconds.
             o.interval = v.toDouble(&ok);
             return ok && o.interval >= 0 && o.interval <= 86400.0 * 365;
         }},
        {"--triggered", false, Bit(Command::Record),
         [](CtlOptions& o, const QString&) { return o.triggered = true; }},
        {"--panel-id", true, Bit(Command::Record),
         [](CtlOptions& o, const QString& v) {
             // Cut to its first 100 characters and never refused; an empty text is accepted too.
             o.panelId = v.left(100);
             return true;
         }},
    };
    // Built once, on the first call, with the publish rules appended; the pointers FindRule
    // returns point into this list.
    static const QList<OptionRule> all = rules + PublishRules();
    return all;
}

const OptionRule* FindRule(const QString& name) {
    // Exact name match; TakeOption has split off any inline "=value" before this call.
    for (const OptionRule& rule : Rules())
        if (rule.name == name) return &rule;
    return nullptr;
}

Command CommandNamed(const QString& name) {
    // Exact and case-sensitive; any other text gives Command::None.
    for (const CommandName& c : COMMANDS)
        if (name == c.name) return c.command;
    return Command::None;
}

QString NameOf(Command command) {
    // Command::None has no name and gets an empty text.
    for (const CommandName& c : COMMANDS)
        if (c.command == command) return c.name;
    return {};
}

// A positional argument: the command, then the file of send.
QString TakePositional(CtlOptions& o, const QString& arg) {
    // The first positional argument names the command, and for send the second is its file.
    // Anything more is an error: "send a.ini b.ini" fails on 'b.ini'. A lone "-" arrives here as
    // well, so "send -" names "-" as the file.
    if (o.command == Command::None) {
        o.command = CommandNamed(arg);
        return o.command == Command::None ? "unknown command '" + arg + "'" : QString();
    }
    if (o.command == Command::Send && o.file.isEmpty()) {
        o.file = arg;
        return {};
    }
    return "unexpected argument '" + arg + "'";
}

// What a complete command still lacks or has too much of.
QString CheckComplete(const CtlOptions& o, int linkOptions) {
    // The link count is checked first. "--com 1 --tcp host identify" and even "--com 1 --com 2"
    // count two link options and are refused.
    if (linkOptions > 1) return "give only one of --com, --device, --tcp";
    if (o.command == Command::None) return "no command given";
    if (o.command == Command::Send && o.file.isEmpty()) return "send needs the parameter FILE";
    // Identify, watch and publish write no file, and send's file was checked just above.
    if ((o.command == Command::Get || o.command == Command::Record ||
         o.command == Command::HwInfo) &&
        o.file.isEmpty())
        return NameOf(o.command) + " needs -o FILE";
    // Only the broker's presence is checked here; PreparePublish runs CheckPublishOptions on the
    // publish options before the link opens.
    if (o.command == Command::Publish && o.publish.broker.isEmpty())
        return "publish needs --broker mqtt://HOST[:PORT] or mqtts://HOST[:PORT]";
    return {};
}

}  // namespace

namespace {

// What is counted across the whole command line: the number of link options given, and whether a
// timed record was asked for.
struct ParseState {
    int linkOptions = 0;
    bool timed = false;  // --count or --interval given
};

// The option at args[i] and its value (inline after "=" or the next argument); an
// error text when it does not belong here or its value is bad.
QString TakeOption(const QStringList& args, qsizetype& i, CtlOptions& o, ParseState& state) {
    QString name = args[i];
    QString value;
    const qsizetype equals = name.indexOf('=');
    // Only "--" options take an inline value, and only with a name before the "=". "--baud=9600"
    // splits, while "-o=x" stays one name and is unknown.
    const bool inlineValue = name.startsWith("--") && equals > 0;
    if (inlineValue) {
        value = name.mid(equals + 1);
        name = name.left(equals);
    }
    const OptionRule* rule = FindRule(name);
    // Link options may also stand before the command.
    const bool allowed =
        rule && (rule->commands == ALL_COMMANDS ||
                 (o.command != Command::None && (rule->commands & Bit(o.command))));
    if (!allowed)
        return "unknown option '" + name + "'" +
               (o.command == Command::None ? QString() : " for " + NameOf(o.command));
    // The value is the next argument, whatever it looks like: "--panel-id -x" takes "-x".
    if (rule->takesValue && !inlineValue) {
        if (i + 1 >= args.size()) return name + " needs a value";
        value = args[++i];
    }
    // A setter reports a bad value by returning false, and the text names the value as it was
    // given.
    if (!rule->set(o, value)) return "bad value '" + value + "' for " + name;
    // Counted only after the value was accepted; a repeated link option counts twice.
    if (rule->selectsLink) ++state.linkOptions;
    // Noted by name, for the check after the loop that a triggered record is not also timed.
    state.timed |= name == "--count" || name == "--interval";
    return {};
}

}  // namespace

ParseResult ParseOptions(const QStringList& args) {
    ParseResult r;
    CtlOptions& o = r.options;
    ParseState state;
    // Stops at the first error, so later arguments are never looked at.
    for (qsizetype i = 0; i < args.size() && r.error.isEmpty(); ++i) {
        const QString& arg = args[i];
        // Help is noted wherever it stands, and main checks help before the error. An error after
        // --help still prints the help, while an error before it stops the loop before --help is
        // seen.
        if (arg == "--help" || arg == "-h")
            o.help = true;
        else if (!arg.startsWith('-') || arg == "-")
            r.error = TakePositional(o, arg);
        else
            r.error = TakeOption(args, i, o, state);
    }
    // With help the completeness checks are skipped, so "send --help" needs no FILE.
    if (!r.error.isEmpty() || o.help) return r;
    // Only record takes --triggered, so the conflict is checked for record alone.
    if (o.command == Command::Record && o.triggered && state.timed)
        r.error = "record takes --triggered or --count/--interval, not both";
    else
        r.error = CheckComplete(o, state.linkOptions);
    return r;
}

// The publish help; HelpText adds the link options text after it, as it does for every other
// command.
const QString PUBLISH_HELP =
    "Usage: chromik-ctl publish --broker URL [options] [link options]\n"
    "Publishes every data frame as a JSON message on PREFIX/SENSOR-ID/frame (the record\n"
    "file's columns, a sequence number per frame read, the UTC time), a retained status\n"
    "(\"online\", \"sensor-lost\", \"offline\", with the counts of frames read, published,\n"
    "dropped) on PREFIX/SENSOR-ID/status, whose last will is \"offline\", and the firmware\n"
    "text on PREFIX/SENSOR-ID/identity. Reconnects to the broker and to the sensor by\n"
    "itself. Runs until Ctrl+C or SIGTERM; the counts go to standard error at the end.\n"
    "Exit status 1 when frames were dropped or lost, or when the broker refused the login.\n\n"
    "  --broker URL         mqtt://HOST[:PORT] (1883) or mqtts://HOST[:PORT] (8883)\n"
    "  --prefix TOPIC       first topic levels (default chromik)\n"
    "  --sensor-id ID       this sensor's topic level (default from the link: tcp-HOST-PORT,\n"
    "                       com-N, device-NAME)\n"
    "  --qos 0|1            QoS of the frames (default 0); status and replies go with 1\n"
    "  --max-rate HZ        publish at most HZ frames a second (the others are counted as\n"
    "                       skipped; the sequence numbers show the gaps)\n"
    "  --buffer N           frames kept while the broker is away or behind (default 10000);\n"
    "                       beyond it the oldest are dropped and counted\n"
    "  --count N            stop after N frames read\n"
    "  --keepalive S        MQTT keep-alive in seconds (default 10): a dead publisher is\n"
    "                       reported \"offline\" within 1.5 S\n"
    "  --cafile FILE        the CA that signed the broker's certificate (mqtts; default: the\n"
    "                       system's trusted CAs)\n"
    "  --cert FILE --key FILE  a client certificate and its key (mqtts)\n"
    "  --user NAME          user name at the broker; the password comes from\n"
    "  --password-file FILE its first line, or from $CHROMIK_MQTT_PASSWORD (never an option:\n"
    "                       the process list would show it)\n"
    "  --accept-commands    take a parameter file on PREFIX/SENSOR-ID/cmd/send (checked and\n"
    "                       sent as send does it: --set, --to, --force, --allow-defaults) and\n"
    "                       answer PREFIX/SENSOR-ID/cmd/get with the set as a parameter file;\n"
    "                       one reply each on PREFIX/SENSOR-ID/reply. Needs mqtts:// and a\n"
    "                       user name or client certificate, unless\n"
    "  --insecure           is given as well.\n"
    "The message format: docs/mqtt-messages.schema.json.\n\n";

// Each command's text is followed by the same link options text. Command::None, when no command
// was named, gets the overview of all commands.
QString HelpText(Command command) {
    const QString link =
        "Link options (the program's defaults: RS-232, COM1, 115200 Bd):\n"
        "  --com N            COM port N: COM<N> in ~/.config/chromik-scope/ (installed)\n"
        "                     or beside the program, else /dev/ttyS<N-1>\n"
        "  --device PATH      a serial device by its path\n"
        "  --tcp HOST[:PORT]  the sensor's TCP server (port 10001 by default); an IPv6\n"
        "                     address in brackets: [::1] or [::1]:10001\n"
        "  --baud RATE        9600, 19200, 38400, 57600 or 115200 (serial links)\n";
    switch (command) {
        case Command::Identify:
            return "Usage: chromik-ctl identify [link options]\n"
                   "Prints the sensor's firmware text.\n\n" +
                   link;
        case Command::Get:
            return "Usage: chromik-ctl get [--set 0|1] [--from ram|eeprom] -o FILE [link options]\n"
                   "Reads parameter set 0 or 1 (default 0) from the sensor's RAM (default)\n"
                   "or EEPROM and writes it as the program's parameter file (its SEND and\n"
                   "GET with FILE write and read the same). A non-zero plausibility count\n"
                   "of the EEPROM load is reported and gives exit status 1; the file is\n"
                   "written all the same. A regular FILE is replaced whole or left as it\n"
                   "was; a device or FIFO is written into; -o - is standard output.\n\n" +
                   link;
        case Command::Send:
            return "Usage: chromik-ctl send [--set 0|1] [--to ram|eeprom] [--force]\n"
                   "                        [--allow-defaults] FILE [link options]\n"
                   "Reads a parameter file and sends it to parameter set 0 or 1 (default 0)\n"
                   "in the sensor's RAM (default) or EEPROM, as the program's SEND does, and\n"
                   "prints the sensor's plausibility counts; a refused or failed EEPROM save\n"
                   "gives exit status 1. The file is checked before anything is sent, and\n"
                   "refused with exit status 2 (each problem on a line): a file of another\n"
                   "type or program version (unless --force), a value outside 0..65535, a\n"
                   "key or section given twice, missing items (unless --allow-defaults: then\n"
                   "their defaults are sent and listed). The teach rows' reserved words,\n"
                   "which no file holds, are read from the sensor first and go back\n"
                   "unchanged.\n\n" +
                   link;
        case Command::Record:
            return "Usage: chromik-ctl record [--count N] [--interval SECONDS] [--keep-going]\n"
                   "                          -o FILE [link options]\n"
                   "       chromik-ctl record --triggered [--keep-going] -o FILE [link options]\n"
                   "Writes the record file as the recording page does, header first\n"
                   "(--panel-id TEXT adds its PANEL ID line). With --count, N frames one\n"
                   "interval apart (start to start, at least 0.25 s, default 1 s); without\n"
                   "it, until Ctrl+C. With --triggered, one frame per trigger of the sensor\n"
                   "until Ctrl+C; triggered sending is switched off again at the end.\n"
                   "A frame that does not arrive whole is lost: no line is written for it,\n"
                   "the recording ends (--keep-going: goes on), the number lost is told at\n"
                   "the end and the exit status is 1. A write error (full disk, file-size\n"
                   "limit) ends it with exit status 2; the file keeps whole lines only.\n"
                   "-o - writes to standard output.\n\n" +
                   link;
        case Command::Watch:
            return "Usage: chromik-ctl watch [--count N] [--keep-going] [link options]\n"
                   "Requests data frames back to back and prints one tab-separated line per\n"
                   "frame (the record file's columns, named in the first line) until Ctrl+C,\n"
                   "N frames or a reader that has gone (exit status 0). Lost frames as for\n"
                   "record.\n\n" +
                   link;
        case Command::HwInfo:
            return "Usage: chromik-ctl hwinfo [--set 0|1] -o FILE [link options]\n"
                   "Writes the hardware information file as the program's HW INFO FILE\n"
                   "does: firmware text, hardware words, calibration factors and offsets,\n"
                   "and the parameters of set 0 or 1 (default 0) from the sensor's RAM.\n\n" +
                   link;
        case Command::Publish:
            return PUBLISH_HELP + link;
        case Command::None:
            break;
    }
    return "Usage: chromik-ctl COMMAND [options] [link options]\n"
           "The colour sensor from the command line, without a display.\n\n"
           "Commands:\n"
           "  identify   print the firmware text\n"
           "  get        read a parameter set into a parameter file\n"
           "  send       send a parameter file to a parameter set\n"
           "  record     write a record file\n"
           "  watch      print data frames as tab-separated lines\n"
           "  hwinfo     write the hardware information file\n"
           "  publish    publish data frames and status to an MQTT broker\n\n" +
           link +
           "\n'chromik-ctl COMMAND --help' describes a command.\n"
           "Exit status: 0 success; 1 link or sensor failure (every error answer, an\n"
           "answer without its data, a lost frame, a non-zero plausibility count);\n"
           "2 usage or file error (a refused parameter file, a failed write, also to\n"
           "standard output).\n";
}
