// Shows the analysis card streaming a sample answer from a stand-in model server on loopback, for
// a developer to look at: card_preview [--dark] [--long] [--reasoning] [--delay MS] [--screenshot FILE]
// With --screenshot it saves the window once the answer is complete and quits (works on the
// offscreen platform too).
#include "FakeHttpServer.h"
#include "ModelStream.h"
#include "SampleAnswer.h"
#include "SampleStartups.h"
#include "ScreenGrab.h"
#include "analysis/OllamaManager.h"
#include "app/QuarnelApp.h"
#include "detail/card/AIInsightCard.h"
#include "service/TrustMRRService.h"
#include "settings/AppSettings.h"
#include "state/AppViewModel.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QNetworkAccessManager>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QuarnelApp::prepareRendering();
    // Throw-away preferences: the preview never touches the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"card_preview"_s);

    QCommandLineParser options;
    options.setApplicationDescription(u"The analysis card streaming a sample answer."_s);
    options.addHelpOption();
    const QCommandLineOption dark(u"dark"_s, u"Dark appearance."_s);
    const QCommandLineOption delay(
        u"delay"_s, u"Milliseconds between chunks (default 20)."_s, u"ms"_s, u"20"_s);
    const QCommandLineOption screenshot(
        u"screenshot"_s, u"Save the window to FILE when the answer is complete, then quit."_s, u"file"_s);
    const QCommandLineOption longAnswer(u"long"_s, u"A 30 KB answer instead of a 2 KB one."_s);
    const QCommandLineOption reasoning(u"reasoning"_s, u"A reasoning model: its thoughts come first."_s);
    options.addOptions({dark, delay, screenshot, longAnswer, reasoning});
    options.process(app);
    ScreenGrab::setAppearance(options.isSet(dark));

    // The stand-in model answers every request with the sample, a few characters per chunk.
    const QString answer
        = options.isSet(longAnswer) ? SampleAnswer::markdown(qsizetype(30) * 1024) : SampleAnswer::markdown();
    const QStringList chunks = SampleAnswer::pieces(answer, static_cast<int>(answer.size() / 4));
    const int delayMs = options.value(delay).toInt();
    const QString thoughts = u"用户想了解这个项目的商业模式和增长。先看收入：过去 30 天约 12,400 美元，"
                             u"增长 8%。客户以自由职业者为主，订阅制，获客主要靠内容和 SEO。"
                             u"风险在于支付通道单一。回答按商业模式、增长、风险、借鉴四部分来写。"_s;
    const QStringList thoughtPieces
        = options.isSet(reasoning) ? SampleAnswer::pieces(thoughts, int(thoughts.size() / 3)) : QStringList();
    FakeHttpServer model;
    model.setHandler([&](const RecordedRequest&) {
        return ModelStream::thinkingStreamScript(thoughtPieces, chunks, delayMs);
    });

    QNetworkAccessManager network;
    AppSettings settings(AppSettings::Environment {{u"zh-Hans-CN"_s}, u"Quarnel-card-preview"_s});
    settings.setOllamaBaseURL(model.url().toString());
    TrustMRRService trustMRR(network);
    OllamaManager ollama(network);
    AppViewModel viewModel(trustMRR, ollama);
    viewModel.setSettings(&settings);
    viewModel.setSelectedStartup(SampleStartups::detailStartup());

    QScrollArea window;
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(20, 20, 20, 20);
    auto* card = new AIInsightCard(SampleStartups::detailStartup(), viewModel, column);
    layout->addWidget(card);
    layout->addStretch();
    window.setWidget(column);
    window.setWidgetResizable(true);
    window.setWindowTitle(u"AI 商业洞察"_s);
    window.resize(640, 760);
    window.show();

    if (options.isSet(screenshot)) {
        const QString file = options.value(screenshot);
        QObject::connect(&viewModel, &AppViewModel::isAILoadingChanged, &window, [&, file](bool loading) {
            if (!loading) {
                // The engine shows the last rendering a few frames after it has it.
                QTimer::singleShot(1000, &window, [&window, file] {
                    window.grab().save(file);
                    QCoreApplication::quit();
                });
            }
        });
        QTimer::singleShot(0, &viewModel, &AppViewModel::generateAnalysis);
    }
    return QApplication::exec();
}
