#include "ShownView.h"
#include "UiTestMain.h"
#include "WebEngineWait.h"

#include <QAccessible>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using Element = std::pair<QAccessible::Role, QString>;

// The role and name of every element under `root`, depth first.
void collect(QAccessibleInterface* root, QList<Element>& found, int depth = 0)
{
    if (!root || depth > 40) {
        return;
    }
    found.append({root->role(), root->text(QAccessible::Name)});
    for (int i = 0; i < root->childCount(); ++i) {
        collect(root->child(i), found, depth + 1);
    }
}

} // namespace

// The analysis page as assistive technology reads it: a named document, its headings, emphasis and
// list items with their text. The engine builds a page's tree only while assistive technology is on; this
// test's engine is told to build it regardless, as the offscreen platform has none.
class TestPageAccessibility final : public QObject
{
    Q_OBJECT

private slots:
    void pageTextIsReadable();
};

void TestPageAccessibility::pageTextIsReadable()
{
    // Without it, the engine would not build the tree when assistive technology comes on.
    QVERIFY(qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"));
    ShownView shown;
    QVERIFY(shown.waitUntilReady());
    shown.view->setContent(u"## 结论\n\n增长稳健，**现金流**健康。\n\n- 订阅制\n- 低获客成本\n"_s);
    QVERIFY(WebEngineWait::until([&] { return shown.renderedText().contains(u"低获客成本"_s); }));

    // Reached from the view, as a screen reader walks the window.
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(shown.view);
    QVERIFY(view);
    const QList<Element> expected {{QAccessible::WebDocument, u"AI 商业洞察"_s},
        {QAccessible::Heading, u"结论"_s}, {QAccessible::StaticText, u"现金流"_s},
        {QAccessible::ListItem, QString()}, {QAccessible::StaticText, u"低获客成本"_s}};
    QList<Element> found;
    // The engine sends its tree over after the page has drawn.
    const bool complete = WebEngineWait::until([&] {
        found.clear();
        collect(view, found);
        return std::all_of(expected.cbegin(), expected.cend(),
            [&](const Element& element) { return found.contains(element); });
    });
    QStringList read;
    for (const auto& [role, name] : std::as_const(found)) {
        read.append(u"%1 %2"_s.arg(int(role), 0, 16).arg(name));
    }
    QVERIFY2(complete, qPrintable(read.join(u" | "_s)));
}

QUARNEL_UI_TEST_MAIN(TestPageAccessibility)
#include "tst_pageaccessibility.moc"
