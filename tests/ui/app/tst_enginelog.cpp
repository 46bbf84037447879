#include "WebEngineWait.h"
#include "app/QuarnelApp.h"

#include <QApplication>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace {

// Every message that passed the logging rules, by category.
QStringList passedCategories;
QtMessageHandler testLogHandler = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    passedCategories.append(QString::fromUtf8(context.category ? context.category : "default"));
    testLogHandler(type, context, message);
}

// The page as the application uses it, noting each console message the engine hands over.
class ConsolePage final : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;
    int consoleMessages = 0;

protected:
    void javaScriptConsoleMessage(
        JavaScriptConsoleMessageLevel level, const QString& message, int line, const QString& source) override
    {
        ++consoleMessages;
        QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
    }
};

} // namespace

// What a user who starts the app from a shell sees on the terminal once a page opens: neither the
// web engine's report of its set-up nor the page's console.
class TestEngineLog final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testLogHandler = qInstallMessageHandler(recordMessage); }
    void cleanupTestCase() { qInstallMessageHandler(testLogHandler); }

    void engineChatterStaysOffTheTerminal();
    void newsOfMissingGlStaysOffTheTerminal_data();
    void newsOfMissingGlStaysOffTheTerminal();
};

void TestEngineLog::engineChatterStaysOffTheTerminal()
{
    QWebEngineView view;
    auto* page = new ConsolePage(&view);
    view.setPage(page);
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    page->setHtml(u"<!doctype html><p>page</p><script>console.error('refused: chatter')</script>"_s);
    view.resize(200, 100);
    view.show();
    QVERIFY(WebEngineWait::until([&] { return !loaded.isEmpty(); }));
    QVERIFY(WebEngineWait::until([&] { return page->consoleMessages > 0; }));

    QVERIFY2(!passedCategories.contains(u"qt.webenginecontext"_s), qPrintable(passedCategories.join(u", ")));
    QVERIFY2(!passedCategories.contains(u"js"_s), qPrintable(passedCategories.join(u", ")));
}

void TestEngineLog::newsOfMissingGlStaysOffTheTerminal_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("quiet");

    QTest::newRow("no context without GL")
        << int(QtWarningMsg)
        << u"QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor EGL are enabled"_s
        << true;
    QTest::newRow("the engine finds no graphics")
        << int(QtWarningMsg) << u"No suitable graphics backend found"_s << true;
    QTest::newRow("another warning") << int(QtWarningMsg) << u"No suitable graphics backend found for x"_s
                                     << false;
    QTest::newRow("the same words as an error")
        << int(QtCriticalMsg) << u"No suitable graphics backend found"_s << false;
}

// Test runs put their own message handler in place of the application's; its rule is checked here.
void TestEngineLog::newsOfMissingGlStaysOffTheTerminal()
{
    QFETCH(int, type);
    QFETCH(QString, message);
    QFETCH(bool, quiet);
    QCOMPARE(QuarnelApp::isNewsOfMissingGl(QtMsgType(type), message), quiet);
}

// Set up as main.cpp sets up the application.
int main(int argc, char** argv)
{
    QuarnelApp::prepare();
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    TestEngineLog test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_enginelog.moc"
