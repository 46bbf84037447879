// Stand-ins for trying the app without a key, a model or the internet: a TrustMRR-like service and
// an Ollama-like server on 127.0.0.1, each on a free port. Prints their base URLs as preference
// lines ("trustMRRBaseURL=http://127.0.0.1:PORT", "ollamaBaseURL=..."), then serves until its
// standard input closes or it gets SIGTERM or SIGINT. scripts/demo starts it with the app.

#include "OllamaStandin.h"
#include "TrustMRRStandin.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

#ifdef Q_OS_UNIX
int stopPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
}

// Quits the application on SIGTERM or SIGINT (through a pipe: a signal handler may only write)
// and when standard input reaches its end.
void quitOnStop(QCoreApplication& app)
{
    if (::pipe(stopPipe) == 0) {
        ::fcntl(stopPipe[1], F_SETFL, O_NONBLOCK);
        auto* stopNotifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(stopNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        struct sigaction action = {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);
    }
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
    QObject::connect(input, &QSocketNotifier::activated, &app, [&app, input] {
        char buffer[256];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
            input->setEnabled(false);
            app.quit();
        }
    });
}
#endif

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"quarnel_standins"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Stand-in TrustMRR and Ollama servers on 127.0.0.1 for trying Quarnel. "
                                     u"Runs until standard input closes, or SIGTERM / SIGINT."_s);
    parser.addHelpOption();
    const QCommandLineOption immediate(
        u"immediate"_s, u"Answer at once instead of at the real services' pace."_s);
    const QCommandLineOption verbose(u"verbose"_s, u"Print every request on standard error."_s);
    parser.addOption(immediate);
    parser.addOption(verbose);
    parser.process(app);

    const StandinPace pace = parser.isSet(immediate) ? StandinPace::Immediate : StandinPace::Realistic;
    const TrustMRRStandin trustMRR(pace);
    const OllamaStandin ollama(pace);
    if (!trustMRR.isListening() || !ollama.isListening()) {
        std::fputs("quarnel_standins: cannot listen on 127.0.0.1\n", stderr);
        return 1;
    }
    if (parser.isSet(verbose)) {
        for (const FakeHttpServer* server : {&trustMRR.server(), &ollama.server()}) {
            QObject::connect(server, &FakeHttpServer::requestReceived, &app,
                [port = server->port()](const RecordedRequest& request) {
                    std::fprintf(stderr, "%u %s %s\n", unsigned {port}, request.method.constData(),
                        request.target.constData());
                });
        }
    }

    std::printf("trustMRRBaseURL=%s\nollamaBaseURL=%s\n", qPrintable(trustMRR.url().toString()),
        qPrintable(ollama.url().toString()));
    std::fflush(stdout);

#ifdef Q_OS_UNIX
    quitOnStop(app);
#endif
    return QCoreApplication::exec();
}
