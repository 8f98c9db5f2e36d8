// Runs the fake GSM modem on its own, for trying the program's SMS functions without hardware:
// prints the device path to put into the settings, then logs the dialogue and every message it
// receives until interrupted.
#include "fake_modem.h"

#include <QCoreApplication>
#include <QMap>
#include <QTextStream>

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

// Written only by the signal handler and polled by main, which is why it is volatile sig_atomic_t.
volatile std::sig_atomic_t stopRequested = 0;
void requestStop(int) {
    stopRequested = 1;
}

void usage() {
    QTextStream(stdout) << "usage: fake-modem [--model NAME] [--silent] [--sim-not-ready] [--no-prompt]\n"
                           "                  [--refuse PHONE]... [--delay MS] [--noisy] [--quiet]\n";
}

} // namespace

int main(int argc, char** argv) {
    FakeModem::Script script;
    bool quiet = false;
    // An option that needs a value takes the next argument. If that value is missing, or the word
    // is unknown, usage is printed and the exit code is 2; --help and -h exit with 0.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg = argv[i];
        if (arg == "--model" && i + 1 < argc) {
            script.model = argv[++i];
        } else if (arg == "--silent") {
            script.silent = true;
        } else if (arg == "--sim-not-ready") {
            // Makes the modem report a SIM that still waits for its PIN.
            script.pin = "SIM PIN";
        } else if (arg == "--no-prompt") {
            script.noPrompt = true;
        } else if (arg == "--refuse" && i + 1 < argc) {
            script.refused << QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--delay" && i + 1 < argc) {
            script.submitDelayMs = QByteArray(argv[++i]).toInt();
        } else if (arg == "--noisy") {
            script.notices = {"RING", "+CMTI: \"SM\",1"};
        } else if (arg == "--quiet") {
            quiet = true;
        } else {
            usage();
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
    }

    FakeModem modem(script);
    QTextStream out(stdout);
    // An empty path means the modem could not open a pseudo-terminal.
    if (modem.path().isEmpty()) {
        QTextStream(stderr) << "fake-modem: cannot open a pseudo-terminal: " << std::strerror(errno) << "\n";
        return 1;
    }
    // Joins the parts as FakeModem::messages does, but on the modem thread as each part arrives. A
    // finished group is removed, so a reused reference starts empty.
    QMap<QPair<QString, int>, QMap<int, QString>> pending;
    modem.onCommand = [&](const QString& line) {
        if (!quiet) out << "  << " << line << Qt::endl;
    };
    modem.onPart = [&](const FakeModem::Part& part) {
        if (part.reference >= 0) {
            out << "  part " << part.sequence << "/" << part.total << " to " << part.phone << Qt::endl;
            auto& got = pending[{part.phone, part.reference}];
            got[part.sequence] = part.text;
            if (got.size() < part.total) return;
            out << "SMS to " << part.phone << ": " << QStringList(got.values()).join(QString()) << Qt::endl;
            pending.remove({part.phone, part.reference});
            return;
        }
        out << "SMS to " << part.phone << ": " << part.text << Qt::endl;
    };

    // The path is printed first and on its own line, even with --quiet.
    out << modem.path() << Qt::endl;
    if (!quiet)
        out << "Fake modem " << script.model
            << " listening. In 其它参数设置 put this path into 串口设置, tick "
            << "启用发短信功能, and restart the program. Ctrl-C ends." << Qt::endl;

    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    // The modem works on its own thread. main only sleeps in 100 ms steps until SIGINT or SIGTERM,
    // and on return the modem's destructor stops that thread.
    while (!stopRequested)
        ::usleep(100000);
    return 0;
}
