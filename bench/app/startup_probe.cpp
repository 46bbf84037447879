// The program whose start the startup benchmark times, in three forms:
//   startup_probe baseline   a minimal Qt Widgets window
//   startup_probe app        the application as main.cpp starts it
//   startup_probe analysis   the application, then one analysis generated and shown in full
// It prints "painted <monotonic ns>" once its window has painted for the first time, "shown" once
// the analysis is on the page (analysis only), and quits when its standard input closes.
#include "MonotonicClock.h"
#include "app/MainView.h"
#include "app/MainWindow.h"
#include "app/QuarnelApp.h"
#include "settings/AppSettings.h"
#include "state/AppViewModel.h"

#include <QApplication>
#include <QLabel>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

void say(const QByteArray& line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Reports the first paint of a window, after the paint has been flushed.
class FirstPaint final : public QObject
{
public:
    explicit FirstPaint(QWidget& window)
        : QObject(&window)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, this, [] { say("painted " + QByteArray::number(monotonicNanoseconds())); });
            watched->removeEventFilter(this);
        }
        return false;
    }

private:
    bool m_seen = false;
};

// Generates the analysis of the one startup a lookup finds, and says "shown" once the answer has
// finished streaming and the page holds all of it.
void runAnalysis(MainWindow& window)
{
    AppViewModel& model = window.mainView().viewModel();
    QObject::connect(&model, &AppViewModel::selectedStartupChanged, &window, [&model] {
        if (model.selectedStartup() && !model.isAILoading()
            && !model.aiInsight(model.selectedStartup()->slug)) {
            model.generateAnalysis();
        }
    });
    auto* poll = new QTimer(&window);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, &model, poll] {
        if (!model.selectedStartup() || model.isAILoading()) {
            return;
        }
        const QString text = model.aiInsight(model.selectedStartup()->slug).value_or(QString());
        auto* view = window.findChild<QWebEngineView*>();
        if (text.isEmpty() || !view) {
            return;
        }
        view->page()->runJavaScript(u"document.body ? document.body.innerText.length : 0"_s,
            [poll, expected = text.size()](const QVariant& length) {
                // The rendered text drops the Markdown marks: most of the source is enough.
                if (poll->isActive() && length.toLongLong() > expected / 2) {
                    poll->stop();
                    say("shown");
                }
            });
    });
    poll->start();
    QTimer::singleShot(0, &window, [&model] { model.searchStartup(u"brisklet"_s); });
}

} // namespace

int main(int argc, char** argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("app");
    if (mode != "baseline") {
        QuarnelApp::prepare();
    }
    QApplication application(argc, argv);

    // Quit when the benchmark closes our input.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&input] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QApplication::quit();
        }
    });

    if (mode == "baseline") {
        QWidget window;
        window.setWindowTitle(u"Quarnel 💰"_s);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(u"请从左侧选择一个项目"_s));
        window.resize(1180, 760);
        new FirstPaint(window);
        window.show();
        return QApplication::exec();
    }

    auto app = std::make_unique<QuarnelApp>();
    MainWindow* window = app->openMainWindow();
    new FirstPaint(*window);
    if (mode == "analysis") {
        app->settings().setApiKey(u"tmrr_bench"_s);
        runAnalysis(*window);
    }
    const int status = QApplication::exec();
    app.reset();
    return status;
}
