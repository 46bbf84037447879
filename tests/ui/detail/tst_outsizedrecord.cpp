#include "CoreFixture.h"
#include "ModelStream.h"
#include "ProcessMemory.h"
#include "SampleStartups.h"
#include "UiTestMain.h"
#include "WebEngineWait.h"
#include "detail/DetailView.h"
#include "detail/StarButton.h"
#include "detail/export/AnalysisExporter.h"
#include "library/AnalysisLibrary.h"
#include "markdown/MarkdownWebView.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

enum class Field { Name, Description, Website, Category };

constexpr qsizetype outsized = 300000;
constexpr int paneWidth = 560;
// Measured here: about 80 MB with the web engine's start, 20 MB after it; a pane that followed a
// 300,000-letter word took gigabytes.
constexpr qint64 allowedGrowthBytes = qint64(200) * 1024 * 1024;

// A word of `length` letters with no place to break.
QString word(qsizetype length)
{
    QString text;
    text.reserve(length);
    for (qsizetype i = 0; i < length; ++i) {
        text.append(QChar(u'a' + static_cast<char16_t>(i % 26)));
    }
    return text;
}

// An answer that quotes the record's outsized text where a model might: in a sentence, as a link,
// in a table cell and in code.
QString answerQuoting(const QString& text)
{
    const QString quoted = text.left(20000);
    return u"## 概览\n\n名称：%1\n\n[官网](https://example.invalid/%1)\n\n| 项 | 值 |\n|---|---|\n"
           u"| 名称 | %2 |\n\n`%2`\n\n```\n%2\n```\n"_s.arg(quoted, quoted.left(3000));
}

// The pane of a window with a library of its own, shown, answered by a model on loopback.
class Pane
{
public:
    Pane()
        : library(dir.filePath(u"library"_s))
        , model(core.trustMRR, core.ollama, library)
    {
        model.setSettings(&core.settings);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new DetailView(model);
        layout->addWidget(view);
        window.resize(paneWidth, 700);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            qWarning("pane never exposed");
        }
    }

    QScrollArea* scrollArea() const { return view->findChild<QScrollArea*>(u"detailScrollArea"_s); }
    MarkdownWebView* answer() const { return view->findChild<MarkdownWebView*>(u"markdownWebView"_s); }

    // What the pane scrolls that is wider than the visible part of it, by name; nothing when all fits.
    QStringList widerThanThePane() const
    {
        const int visible = scrollArea()->viewport()->width();
        QWidget* content = scrollArea()->widget();
        QList<QWidget*> scrolled = content->findChildren<QWidget*>();
        scrolled.append(content);
        QStringList wide;
        for (QWidget* widget : std::as_const(scrolled)) {
            if (widget->isVisible() && widget->width() > visible) {
                wide.append(
                    widget->objectName() + u' ' + QString::fromLatin1(widget->metaObject()->className()));
            }
        }
        return wide;
    }

    QVariant runInPage(const QString& script) const
    {
        QWebEnginePage* page = answer()->findChild<QWebEngineView*>()->page();
        auto result = std::make_shared<std::optional<QVariant>>();
        page->runJavaScript(script, [result](const QVariant& value) { *result = value; });
        WebEngineWait::until([&] { return result->has_value(); });
        return result->value_or(QVariant());
    }

    CoreFixture core;
    QTemporaryDir dir;
    AnalysisLibrary library;
    AppViewModel model;
    QWidget window;
    DetailView* view = nullptr;
};

} // namespace

Q_DECLARE_METATYPE(Field)

// A record whose texts are far longer than any screen: the pane, its analysis, its export and its
// star work as for any other, no wider than the pane and without the memory a giant layout takes.
class TestOutsizedRecord final : public QObject
{
    Q_OBJECT

private slots:
    void paneStaysWithinItsWidthAndMemory_data();
    void paneStaysWithinItsWidthAndMemory();
};

void TestOutsizedRecord::paneStaysWithinItsWidthAndMemory_data()
{
    QTest::addColumn<Field>("field");
    QTest::newRow("a word as long as a book for a name") << Field::Name;
    QTest::newRow("a word as long as a book for a description") << Field::Description;
    QTest::newRow("an address as long as a book for a website") << Field::Website;
    QTest::newRow("a word as long as a book for a category") << Field::Category;
}

void TestOutsizedRecord::paneStaysWithinItsWidthAndMemory()
{
    QFETCH(Field, field);
    Startup record = SampleStartups::detailStartup();
    const QString text = word(outsized);
    QString quoted = text;
    switch (field) {
    case Field::Name:
        record.name = text;
        break;
    case Field::Description:
        record.description = text;
        break;
    case Field::Website:
        record.website = u"https://example.invalid/"_s + text;
        quoted = *record.website;
        break;
    case Field::Category:
        record.category = text;
        break;
    }

    Pane pane;
    const QString answer = answerQuoting(quoted);
    pane.core.modelServer.setHandler(
        [&answer](const RecordedRequest&) { return ModelStream::generateStreamScript({answer}); });
    const bool measured = ProcessMemory::isMeaningful() && ProcessMemory::resetPeak();
    const std::optional<qint64> before = ProcessMemory::peakResidentBytes();

    pane.model.setSelectedStartup(record);
    pane.model.generateAnalysis();
    QVERIFY(WebEngineWait::until([&] { return pane.view->exportableAnalysis().has_value(); }, 30000));
    QVERIFY(WebEngineWait::until(
        [&] { return pane.answer() && pane.answer()->isReady() && pane.answer()->webViewHeight() > 500; },
        30000));
    QVERIFY2(pane.widerThanThePane().isEmpty(), qPrintable(pane.widerThanThePane().join(u", "_s)));
    QVERIFY(pane.scrollArea()->widget()->width() <= pane.scrollArea()->viewport()->width());
    QVERIFY(pane.answer()->width() <= pane.scrollArea()->viewport()->width());
    QCOMPARE(pane.runInPage(u"document.documentElement.scrollWidth <= window.innerWidth"_s).toBool(), true);
    if (field == Field::Name) {
        // Cut short where it shows, whole where it is copied.
        auto* name = pane.view->findChild<QLabel*>(u"startupName"_s);
        QVERIFY(name->text().size() < 1000);
        auto* copy = name->findChild<QAction*>(u"copyFullText"_s);
        QVERIFY(copy);
        copy->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }

    // Exported under the name it suggests, which the file system takes.
    QTemporaryDir out;
    AnalysisExporter exporter(pane.window);
    exporter.setChooser([&](QWidget*, const QString& suggested, const AnalysisExporter::Answer& choose) {
        choose(AnalysisExporter::Choice {
            QDir(out.path()).filePath(QFileInfo(suggested).fileName()), AnalysisExporter::Format::Markdown});
    });
    QSignalSpy exported(&exporter, &AnalysisExporter::exported);
    QSignalSpy failed(&exporter, &AnalysisExporter::exportFailed);
    exporter.exportAnalysis(*pane.view->exportableAnalysis());
    QCOMPARE(failed.size(), 0);
    QCOMPARE(exported.size(), 1);
    QVERIFY(QFileInfo::exists(exported.first().first().toString()));

    // Starred as an assistive tool stars it.
    auto* star = pane.view->findChild<StarButton*>(u"starButton"_s);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(star);
    QVERIFY(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(pane.library.isStarred(record.slug));

    if (measured && before) {
        const qint64 grown = ProcessMemory::peakResidentBytes().value_or(0) - *before;
        QVERIFY2(
            grown < allowedGrowthBytes, qPrintable(u"grew by %1 MB"_s.arg(grown / (qint64(1024) * 1024))));
    }
}

QUARNEL_UI_TEST_MAIN(TestOutsizedRecord)
#include "tst_outsizedrecord.moc"
