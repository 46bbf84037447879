#include "CoreFixture.h"
#include "ModelStream.h"
#include "ScreenGrab.h"
#include "ScreenTexts.h"
#include "UiTestMain.h"
#include "analysis/ModelCatalogue.h"
#include "app/InterfaceTranslator.h"
#include "common/TextFieldBinding.h"
#include "settings/ModelOptionsView.h"
#include "settings/SettingsView.h"
#include "setup/SetupView.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using Storage = AppSettings::ApiKeyStorage;

namespace {

template<class T>
T& child(QWidget& view, const QString& name)
{
    auto* found = view.findChild<T*>(name);
    if (found == nullptr) {
        qFatal("no child %s", qPrintable(name));
    }
    return *found;
}

void show(QWidget& view)
{
    view.show();
    view.activateWindow();
    if (!QTest::qWaitForWindowActive(&view)) {
        qFatal("the settings view did not become active");
    }
}

std::unique_ptr<SettingsView> showView(CoreFixture& core, ModelCatalogue& catalogue)
{
    auto view = std::make_unique<SettingsView>(core.settings, catalogue);
    show(*view);
    return view;
}

// Lets the layout settle (wrapped labels take their height on a later turn).
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
}

// Replaces the field's whole text with one paste, as a user fixing an address would.
void pasteOver(QLineEdit& field, const QString& text)
{
    field.setFocus();
    QGuiApplication::clipboard()->setText(text);
    QTest::keySequence(&field, QKeySequence::SelectAll);
    QTest::keySequence(&field, QKeySequence::Paste);
}

void answerTags(FakeHttpServer& server, const QStringList& names)
{
    server.setHandler([names](const RecordedRequest& request) {
        if (request.method == "GET" && request.path() == "/api/tags") {
            return FakeHttpScript::json(200, ModelStream::tagsBody(names));
        }
        return FakeHttpScript::response(404, "not found");
    });
}

void answerSizedTags(FakeHttpServer& server, const QList<std::pair<QString, qint64>>& models)
{
    server.setHandler([models](const RecordedRequest& request) {
        if (request.method == "GET" && request.path() == "/api/tags") {
            return FakeHttpScript::json(200, ModelStream::sizedTagsBody(models));
        }
        return FakeHttpScript::response(404, "not found");
    });
}

QStringList shownChoices(const QComboBox& menu)
{
    QStringList shown;
    for (int i = 0; i < menu.count(); ++i) {
        shown << menu.itemData(i, Qt::DisplayRole).toString();
    }
    return shown;
}

QStringList visibleTopLevels()
{
    QStringList names;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) {
            names << QString::fromLatin1(widget->metaObject()->className());
        }
    }
    return names;
}

} // namespace

// The settings window: edits are stored exactly and at once, every control follows changes made
// elsewhere, the key is never shown, addresses are used only once they are usable, and the model
// field offers what the model server has.
class TestSettingsView final : public QObject
{
    Q_OBJECT

private slots:
    void fieldEditsStoreExactText_data();
    void fieldEditsStoreExactText();
    void returnOnlyGivesUpFocus();
    void emptiedModelNameStaysEmptyAfterRestart();
    void languageMenuShowsStoredValue_data();
    void languageMenuShowsStoredValue();
    void languageMenuStoresChoice();
    void interfaceLanguageMenuIsItsOwnSetting();
    void viewsFollowEachOther();
    void cursorStaysOnItsCharacters_data();
    void cursorStaysOnItsCharacters();
    void addressIsUsedOnlyWhenUsable_data();
    void addressIsUsedOnlyWhenUsable();
    void modelCompletionsFromServer();
    void noCompletionsWhenServerIsDown();
    void modelMenuOffersTheServersModelsWithSizes_data();
    void modelMenuOffersTheServersModelsWithSizes();
    void newModelListKeepsWhatIsTyped();
    void chineseTextsUseFullWidthPunctuation();
    void modelFieldWordsFollowTheInterfaceLanguage();
    void storageLineNamesTheCredentialStore();
    void modelOptionsStoreAndFollow();
    void maxAnswerLengthStoresAndFollows();
    void capabilityLineSaysWhetherTheModelCanThink();
    void fixedSizeContentScrolls();
    void screenshots();
};

enum class Edit { Type, Paste, Backspace, DeleteAll };

void TestSettingsView::fieldEditsStoreExactText_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    const QString key = u"apiKeyField"_s;
    const QString model = u"modelField"_s;
    QTest::newRow("key typed") << key << QString() << Edit::Type << u"tmrr_Zq9xK"_s << u"tmrr_Zq9xK"_s;
    QTest::newRow("key pasted with surrounding spaces")
        << key << QString() << Edit::Paste << u"  tmrr_Pq7 Lw  "_s << u"  tmrr_Pq7 Lw  "_s;
    QTest::newRow("key last character deleted")
        << key << u"tmrr_Hb6Yu"_s << Edit::Backspace << QString() << u"tmrr_Hb6Y"_s;
    QTest::newRow("key emptied") << key << u"tmrr_Hb6Yu"_s << Edit::DeleteAll << QString() << QString();
    QTest::newRow("model typed after default")
        << model << QString() << Edit::Type << u"-it-qat"_s << u"gemma3:4b-it-qat"_s;
    QTest::newRow("model pasted with surrounding spaces")
        << model << QString() << Edit::Paste << u" qwen2 "_s << u"gemma3:4b qwen2 "_s;
    QTest::newRow("model emptied") << model << QString() << Edit::DeleteAll << QString() << QString();
}

void TestSettingsView::fieldEditsStoreExactText()
{
    QFETCH(QString, field);
    QFETCH(QString, stored);
    QFETCH(Edit, edit);
    QFETCH(QString, input);
    QFETCH(QString, expected);

    CoreFixture core;
    ModelCatalogue catalogue(core.ollama, core.settings);
    const bool isKey = field == u"apiKeyField"_s;
    if (isKey) {
        core.setApiKey(stored);
    }
    auto view = showView(core, catalogue);
    QLineEdit& lineEdit = child<QLineEdit>(*view, field);
    lineEdit.setFocus();
    lineEdit.end(false);

    switch (edit) {
    case Edit::Type:
        QTest::keyClicks(&lineEdit, input);
        break;
    case Edit::Paste:
        QGuiApplication::clipboard()->setText(input);
        QTest::keySequence(&lineEdit, QKeySequence::Paste);
        break;
    case Edit::Backspace:
        QTest::keyClick(&lineEdit, Qt::Key_Backspace);
        break;
    case Edit::DeleteAll:
        QTest::keySequence(&lineEdit, QKeySequence::SelectAll);
        QTest::keyClick(&lineEdit, Qt::Key_Delete);
        break;
    }

    QCOMPARE(isKey ? core.settings.apiKey() : core.settings.ollamaModelName(), expected);
    QCOMPARE(lineEdit.text(), expected);
    if (isKey) {
        QCOMPARE(lineEdit.echoMode(), QLineEdit::Password);
        const QStringList shown = ScreenTexts::containing(*view, expected.trimmed());
        QVERIFY2(
            expected.isEmpty() || shown.isEmpty(), qPrintable(u"key shown in: "_s + shown.join(u" | "_s)));
        QTRY_VERIFY(!core.settings.isSavingApiKey());
    }
}

void TestSettingsView::returnOnlyGivesUpFocus()
{
    CoreFixture core;
    ModelCatalogue catalogue(core.ollama, core.settings);
    core.setApiKey(u"tmrr_key"_s);
    auto view = showView(core, catalogue);
    QSignalSpy keyChanged(&core.settings, &AppSettings::apiKeyChanged);
    QSignalSpy modelChanged(&core.settings, &AppSettings::ollamaModelNameChanged);
    for (const QString& name : {u"apiKeyField"_s, u"modelField"_s}) {
        QLineEdit& field = child<QLineEdit>(*view, name);
        field.setFocus();
        QVERIFY(field.hasFocus());
        QTest::keyClick(&field, Qt::Key_Return);
        QVERIFY2(!field.hasFocus(), qPrintable(name));
    }
    QVERIFY(!core.settings.isSavingApiKey());
    QCOMPARE(keyChanged.count(), 0);
    QCOMPARE(modelChanged.count(), 0);
    QVERIFY(view->isVisible());
}

void TestSettingsView::emptiedModelNameStaysEmptyAfterRestart()
{
    const QStringList languages {u"zh-Hans-CN"_s};
    {
        CoreFixture core(languages);
        ModelCatalogue catalogue(core.ollama, core.settings);
        auto view = showView(core, catalogue);
        QLineEdit& field = child<QLineEdit>(*view, u"modelField"_s);
        QCOMPARE(field.text(), u"gemma3:4b"_s);
        field.setFocus();
        QTest::keySequence(&field, QKeySequence::SelectAll);
        QTest::keyClick(&field, Qt::Key_Backspace);
        QCOMPARE(core.settings.ollamaModelName(), QString());
    }
    // The next run: a new settings object over the same preferences.
    AppSettings restarted(
        AppSettings::Environment {languages, u"Quarnel-tests-"_s + QCoreApplication::applicationName()});
    QNetworkAccessManager network;
    OllamaManager ollama(network);
    ModelCatalogue restartedCatalogue(ollama, restarted);
    SettingsView view(restarted, restartedCatalogue);
    QCOMPARE(restarted.ollamaModelName(), QString());
    QCOMPARE(child<QLineEdit>(view, u"modelField"_s).text(), QString());
}

void TestSettingsView::languageMenuShowsStoredValue_data()
{
    QTest::addColumn<QStringList>("systemLanguages");
    QTest::addColumn<QString>("stored"); // null: never chosen
    QTest::addColumn<QString>("shown");

    QTest::newRow("Chinese system, never chosen")
        << QStringList {u"zh-Hans-CN"_s} << QString() << u"中文（Chinese）"_s;
    QTest::newRow("English system, never chosen") << QStringList {u"en-GB"_s} << QString() << u"English"_s;
    QTest::newRow("chosen English on a Chinese system")
        << QStringList {u"zh-Hans-CN"_s} << u"en"_s << u"English"_s;
    QTest::newRow("outside value") << QStringList {u"zh-Hans-CN"_s} << u"fr"_s << u"fr"_s;
    QTest::newRow("outside empty value") << QStringList {u"en-US"_s} << u""_s << u""_s;
}

void TestSettingsView::languageMenuShowsStoredValue()
{
    QFETCH(QStringList, systemLanguages);
    QFETCH(QString, stored);
    QFETCH(QString, shown);

    CoreFixture core(systemLanguages);
    ModelCatalogue catalogue(core.ollama, core.settings);
    if (!stored.isNull()) {
        core.settings.setAppLanguage(stored);
    }
    SettingsView view(core.settings, catalogue);
    auto& menu = child<QComboBox>(view, u"languageMenu"_s);
    QCOMPARE(menu.currentText(), shown);
    // Showing a value never writes one.
    QCOMPARE(core.settings.appLanguage(),
        stored.isNull() ? AppSettings::defaultLanguage(systemLanguages) : stored);

    // Changed elsewhere, the menu follows, and an outside value goes once it is replaced.
    core.settings.setAppLanguage(u"en"_s);
    QCOMPARE(menu.currentText(), u"English"_s);
    QCOMPARE(menu.count(), 2);
    core.settings.setAppLanguage(u"de"_s);
    QCOMPARE(menu.currentText(), u"de"_s);
    core.settings.setAppLanguage(u"zh"_s);
    QCOMPARE(menu.currentText(), u"中文（Chinese）"_s);
    QCOMPARE(menu.count(), 2);
}

void TestSettingsView::languageMenuStoresChoice()
{
    CoreFixture core({u"zh-Hans-CN"_s});
    ModelCatalogue catalogue(core.ollama, core.settings);
    core.settings.setAppLanguage(u"fr"_s);
    auto view = showView(core, catalogue);
    auto& menu = child<QComboBox>(*view, u"languageMenu"_s);
    QCOMPARE(menu.itemText(0), u"中文（Chinese）"_s);
    QCOMPARE(menu.itemText(1), u"English"_s);
    QCOMPARE(menu.currentText(), u"fr"_s);

    // The keyboard, as a user without a mouse picks: from the outside value up to English.
    menu.setFocus();
    QTest::keyClick(&menu, Qt::Key_Up);
    QCOMPARE(core.settings.appLanguage(), u"en"_s);
    QCOMPARE(menu.currentText(), u"English"_s);
    QCOMPARE(menu.count(), 2);

    QTest::keyClick(&menu, Qt::Key_Up);
    QCOMPARE(core.settings.appLanguage(), u"zh"_s);
    QCOMPARE(menu.currentText(), u"中文（Chinese）"_s);

    QTest::keyClick(&menu, Qt::Key_Down);
    QCOMPARE(core.settings.appLanguage(), u"en"_s);
}

void TestSettingsView::interfaceLanguageMenuIsItsOwnSetting()
{
    using InterfaceLanguage::Setting;
    CoreFixture core({u"zh-Hans-CN"_s});
    ModelCatalogue catalogue(core.ollama, core.settings);
    auto view = showView(core, catalogue);
    auto& menu = child<QComboBox>(*view, u"interfaceLanguageMenu"_s);
    // Each language under its own name; following the system until chosen.
    QCOMPARE(menu.count(), 3);
    QCOMPARE(menu.itemText(1), u"简体中文"_s);
    QCOMPARE(menu.itemText(2), u"English"_s);
    QCOMPARE(menu.currentIndex(), 0);
    QCOMPARE(core.settings.interfaceLanguage(), Setting::System);

    menu.setFocus();
    QTest::keyClick(&menu, Qt::Key_End);
    QCOMPARE(core.settings.interfaceLanguage(), Setting::English);
    // The analysis language is another setting and keeps its value.
    QCOMPARE(core.settings.appLanguage(), u"zh"_s);
    QCOMPARE(child<QComboBox>(*view, u"languageMenu"_s).currentText(), u"中文（Chinese）"_s);

    core.settings.setInterfaceLanguage(Setting::Chinese);
    QCOMPARE(menu.currentText(), u"简体中文"_s);
}

void TestSettingsView::viewsFollowEachOther()
{
    CoreFixture core;
    ModelCatalogue catalogue(core.ollama, core.settings);
    auto first = showView(core, catalogue);
    auto second = showView(core, catalogue);
    SetupView setup(core.settings);

    // The key typed in one window appears, masked, in the other and on the setup screen.
    QLineEdit& firstKey = child<QLineEdit>(*first, u"apiKeyField"_s);
    QLineEdit& secondKey = child<QLineEdit>(*second, u"apiKeyField"_s);
    QTest::keyClicks(&firstKey, u"tmrr_one"_s);
    QCOMPARE(secondKey.text(), u"tmrr_one"_s);
    QCOMPARE(child<QLineEdit>(setup, u"apiKeyField"_s).text(), u"tmrr_one"_s);
    QTest::keyClicks(&child<QLineEdit>(setup, u"apiKeyField"_s), u"X"_s);
    QCOMPARE(firstKey.text(), u"tmrr_oneX"_s);
    QCOMPARE(secondKey.text(), u"tmrr_oneX"_s);

    // The user's cursor in the second window stays on its characters while the first one edits.
    QLineEdit& firstModel = child<QLineEdit>(*first, u"modelField"_s);
    QLineEdit& secondModel = child<QLineEdit>(*second, u"modelField"_s);
    secondModel.setFocus();
    secondModel.setCursorPosition(3); // "gem|ma3:4b"
    firstModel.setCursorPosition(0);
    QTest::keyClicks(&firstModel, u"my-"_s);
    QCOMPARE(secondModel.text(), u"my-gemma3:4b"_s);
    QCOMPARE(secondModel.cursorPosition(), 6);
    firstModel.end(false);
    QTest::keyClicks(&firstModel, u"-q"_s);
    QCOMPARE(secondModel.text(), u"my-gemma3:4b-q"_s);
    QCOMPARE(secondModel.cursorPosition(), 6);
    QCOMPARE(core.settings.ollamaModelName(), u"my-gemma3:4b-q"_s);

    auto& secondMenu = child<QComboBox>(*second, u"languageMenu"_s);
    auto& firstMenu = child<QComboBox>(*first, u"languageMenu"_s);
    firstMenu.setFocus();
    QTest::keyClick(&firstMenu, Qt::Key_Down);
    QCOMPARE(secondMenu.currentText(), u"English"_s);

    QLineEdit& firstAddress = child<QLineEdit>(*first, u"ollamaAddressField"_s);
    pasteOver(firstAddress, u"http://127.0.0.1:1"_s);
    QCOMPARE(child<QLineEdit>(*second, u"ollamaAddressField"_s).text(), u"http://127.0.0.1:1"_s);
}

void TestSettingsView::cursorStaysOnItsCharacters_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("expected");

    QTest::newRow("head kept") << u"abcdef"_s << u"abcXYZdef"_s << 2 << 2;
    QTest::newRow("tail keeps distance from end") << u"abcdef"_s << u"XYabcdef"_s << 3 << 5;
    QTest::newRow("end stays at end") << u"abc"_s << u"abcd"_s << 3 << 4;
    QTest::newRow("from empty to the end") << QString() << u"abc"_s << 0 << 3;
    QTest::newRow("inside replaced part goes to its end") << u"abcdef"_s << u"abXYef"_s << 3 << 4;
    QTest::newRow("text shortened behind the cursor") << u"abcdef"_s << u"abc"_s << 5 << 3;
    QTest::newRow("repeated characters") << u"aaaa"_s << u"aaaaa"_s << 2 << 2;
    QTest::newRow("emptied") << u"abc"_s << QString() << 1 << 0;
}

void TestSettingsView::cursorStaysOnItsCharacters()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, position);
    QFETCH(int, expected);
    QCOMPARE(TextFieldBinding::mapPosition(before, after, position), expected);
}

void TestSettingsView::addressIsUsedOnlyWhenUsable_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("used");
    QTest::addColumn<QString>("problem"); // words shown next to the field

    const QString ollama = u"ollamaAddressField"_s;
    const QString trust = u"trustMRRAddressField"_s;
    QTest::newRow("model server on another machine")
        << ollama << u"http://192.168.1.20:11434"_s << true << QString();
    QTest::newRow("model server over https")
        << ollama << u"https://models.example.com/"_s << true << QString();
    QTest::newRow("model server without scheme")
        << ollama << u"localhost:11434"_s << false << u"地址须以 http:// 或 https:// 开头。"_s;
    QTest::newRow("model server of another scheme")
        << ollama << u"ftp://127.0.0.1"_s << false << u"地址须以 http:// 或 https:// 开头。"_s;
    QTest::newRow("model server with a space")
        << ollama << u"http://127.0.0.1 :11434"_s << false << u"这不是有效的网址。"_s;
    QTest::newRow("model server without host") << ollama << u"http://"_s << false << u"地址缺少主机名。"_s;
    QTest::newRow("model server emptied") << ollama << QString() << false << u"请填写地址。"_s;
    QTest::newRow("service over https") << trust << u"https://api.example.com"_s << true << QString();
    QTest::newRow("stand-in on 127.0.0.1") << trust << u"http://127.0.0.1:9000"_s << true << QString();
    QTest::newRow("stand-in on localhost") << trust << u"http://localhost:9000"_s << true << QString();
    QTest::newRow("stand-in on ::1") << trust << u"http://[::1]:9000"_s << true << QString();
    QTest::newRow("service over plain http") << trust << u"http://trustmrr.com"_s << false
                                             << u"此服务器须使用 https：API Key 只可经 http 发往本机地址。"_s;
}

void TestSettingsView::addressIsUsedOnlyWhenUsable()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, used);
    QFETCH(QString, problem);

    CoreFixture core;
    ModelCatalogue catalogue(core.ollama, core.settings);
    const bool isOllama = field == u"ollamaAddressField"_s;
    const auto stored
        = [&] { return isOllama ? core.settings.ollamaBaseURL() : core.settings.trustMRRBaseURL(); };
    const QString before = stored();
    auto view = showView(core, catalogue);
    QLineEdit& lineEdit = child<QLineEdit>(*view, field);
    auto& problemLabel
        = child<QLabel>(*view, isOllama ? u"ollamaAddressProblem"_s : u"trustMRRAddressProblem"_s);
    QCOMPARE(lineEdit.text(), before);
    QVERIFY(problemLabel.isHidden());

    pasteOver(lineEdit, typed);
    QCOMPARE(lineEdit.text(), typed);
    QCOMPARE(stored(), used ? typed : before);
    QCOMPARE(problemLabel.isVisible(), !used);
    if (!used) {
        // The words say what is wrong and which address stays in use meanwhile.
        const QStringList lines = problemLabel.text().split(u'\n');
        QCOMPARE(lines.first(), problem);
        QCOMPARE(lines.value(1), u"修正前仍使用 "_s + before);
        QCOMPARE(lineEdit.accessibleDescription(), problemLabel.text());

        // Fixed, the address is used and the words go.
        pasteOver(lineEdit, before);
        QCOMPARE(stored(), before);
        QVERIFY(problemLabel.isHidden());
    }
}

void TestSettingsView::modelCompletionsFromServer()
{
    CoreFixture core;
    ModelCatalogue catalogue(core.ollama, core.settings);
    const QStringList names {u"gemma3:4b"_s, u"qwen2:7b"_s, u"qwen2.5-coder:1.5b"_s};
    answerTags(core.modelServer, names);
    auto view = std::make_unique<SettingsView>(core.settings, catalogue);
    QSignalSpy updated(view.get(), &SettingsView::modelNamesUpdated);
    QVERIFY(core.modelServer.requests().isEmpty()); // asked only once the window opens
    show(*view);
    QVERIFY(updated.count() > 0 || updated.wait());
    QCOMPARE(updated.count(), 1);
    QCOMPARE(view->modelNames(), names);
    QVERIFY(std::any_of(core.modelServer.requests().cbegin(), core.modelServer.requests().cend(),
        [](const RecordedRequest& request) { return request.path() == "/api/tags"; }));

    // Typing part of a name offers the matching ones; picking one stores it.
    QLineEdit& field = child<QLineEdit>(*view, u"modelField"_s);
    field.setFocus();
    QTest::keySequence(&field, QKeySequence::SelectAll);
    QTest::keyClicks(&field, u"QWEN"_s);
    QCompleter* completer = field.completer();
    QVERIFY(completer);
    QTRY_VERIFY(completer->popup()->isVisible());
    QCOMPARE(completer->completionCount(), 2);
    QTest::keyClick(completer->popup(), Qt::Key_Down);
    QTest::keyClick(completer->popup(), Qt::Key_Return);
    QCOMPARE(field.text(), u"qwen2:7b"_s);
    QCOMPARE(core.settings.ollamaModelName(), u"qwen2:7b"_s);

    // A name the server does not have is still taken as typed.
    QTest::keySequence(&field, QKeySequence::SelectAll);
    QTest::keyClicks(&field, u"llama-custom"_s);
    QCOMPARE(core.settings.ollamaModelName(), u"llama-custom"_s);

    // Another server: its list replaces the first one.
    FakeHttpServer other;
    answerTags(other, {u"mistral:7b"_s});
    updated.clear();
    pasteOver(child<QLineEdit>(*view, u"ollamaAddressField"_s), other.url().toString());
    QVERIFY(updated.wait());
    QCOMPARE(view->modelNames(), QStringList {u"mistral:7b"_s});
    QCOMPARE(std::count_if(other.requests().cbegin(), other.requests().cend(),
                 [](const RecordedRequest& request) { return request.path() == "/api/tags"; }),
        1);
}

void TestSettingsView::noCompletionsWhenServerIsDown()
{
    CoreFixture core;
    ModelCatalogue catalogue(core.ollama, core.settings);
    core.modelServer.stopListening();
    auto view = std::make_unique<SettingsView>(core.settings, catalogue);
    QSignalSpy updated(view.get(), &SettingsView::modelNamesUpdated);
    QVERIFY(core.modelServer.requests().isEmpty()); // asked only once the window opens
    show(*view);
    QVERIFY(updated.count() > 0 || updated.wait());
    QCOMPARE(updated.count(), 1);
    QCOMPARE(view->modelNames(), QStringList());
    QCOMPARE(visibleTopLevels(), QStringList {u"SettingsView"_s}); // no error dialog

    QLineEdit& field = child<QLineEdit>(*view, u"modelField"_s);
    field.setFocus();
    QTest::keySequence(&field, QKeySequence::SelectAll);
    QTest::keyClicks(&field, u"qwen2"_s);
    QCOMPARE(core.settings.ollamaModelName(), u"qwen2"_s);
    QVERIFY(!field.completer()->popup()->isVisible());

    // A server that answers first and then goes away leaves no stale names behind.
    FakeHttpServer other;
    answerTags(other, {u"mistral:7b"_s});
    updated.clear();
    pasteOver(child<QLineEdit>(*view, u"ollamaAddressField"_s), other.url().toString());
    QVERIFY(updated.wait());
    QCOMPARE(view->modelNames(), QStringList {u"mistral:7b"_s});
    updated.clear();
    pasteOver(child<QLineEdit>(*view, u"ollamaAddressField"_s), core.modelServer.url().toString());
    QVERIFY(updated.wait());
    QCOMPARE(view->modelNames(), QStringList());
    QCOMPARE(visibleTopLevels(), QStringList {u"SettingsView"_s});
}

void TestSettingsView::modelMenuOffersTheServersModelsWithSizes_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("shown");

    // Names padded to one width, so that the sizes line up in the fixed-pitch font.
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                             << QStringList {u"qwen3:8b            5.2 GB"_s, u"gemma3:4b           3.3 GB"_s,
                                    u"qwen2.5-coder:1.5b  986.1 MB"_s, u"tiny                0 bytes"_s};
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                            << QStringList {u"qwen3:8b            5,2 GB"_s, u"gemma3:4b           3,3 GB"_s,
                                   u"qwen2.5-coder:1.5b  986,1 MB"_s, u"tiny                0 Bytes"_s};
}

void TestSettingsView::modelMenuOffersTheServersModelsWithSizes()
{
    QFETCH(QLocale, locale);
    QFETCH(QStringList, shown);

    CoreFixture core;
    ModelCatalogue catalogue(core.ollama, core.settings);
    answerSizedTags(core.modelServer,
        {{u"qwen3:8b"_s, 5225387923}, {u"gemma3:4b"_s, 3338801804}, {u"qwen2.5-coder:1.5b"_s, 986061892},
            {u"tiny"_s, 0}});
    auto view = std::make_unique<SettingsView>(core.settings, catalogue);
    view->setLocale(locale);
    QSignalSpy updated(view.get(), &SettingsView::modelNamesUpdated);
    QSignalSpy modelChanged(&core.settings, &AppSettings::ollamaModelNameChanged);
    show(*view);
    QVERIFY(updated.count() > 0 || updated.wait());

    // The field the other tests type into is the menu's own; the list left the name alone.
    auto& menu = child<QComboBox>(*view, u"modelMenu"_s);
    QLineEdit& field = child<QLineEdit>(*view, u"modelField"_s);
    QVERIFY(menu.isEditable());
    QCOMPARE(menu.lineEdit(), &field);
    QCOMPARE(field.text(), u"gemma3:4b"_s);
    QCOMPARE(modelChanged.count(), 0);
    QCOMPARE(shownChoices(menu), shown);
    QCOMPARE(view->modelNames(),
        (QStringList {u"qwen3:8b"_s, u"gemma3:4b"_s, u"qwen2.5-coder:1.5b"_s, u"tiny"_s}));

    // Picked from the open list with the keyboard: the name alone is the value.
    menu.setFocus();
    menu.showPopup();
    QAbstractItemView* list = menu.view();
    QTRY_VERIFY(list->isVisible());
    QCOMPARE(list->currentIndex().row(), 1); // the typed model
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(field.text(), u"qwen3:8b"_s);
    QCOMPARE(core.settings.ollamaModelName(), u"qwen3:8b"_s);

    // Another window picks with the mouse; this one shows it.
    auto second = showView(core, catalogue);
    auto& secondMenu = child<QComboBox>(*second, u"modelMenu"_s);
    QTRY_COMPARE(secondMenu.count(), 4);
    secondMenu.showPopup();
    QTRY_VERIFY(secondMenu.view()->isVisible());
    const QRect row = secondMenu.view()->visualRect(secondMenu.model()->index(2, 0));
    QTest::mouseClick(secondMenu.view()->viewport(), Qt::LeftButton, {}, row.center());
    QTRY_VERIFY(!secondMenu.view()->isVisible());
    QCOMPARE(core.settings.ollamaModelName(), u"qwen2.5-coder:1.5b"_s);
    QCOMPARE(field.text(), u"qwen2.5-coder:1.5b"_s);
}

void TestSettingsView::newModelListKeepsWhatIsTyped()
{
    CoreFixture core;
    ModelCatalogue catalogue(core.ollama, core.settings);
    answerTags(core.modelServer, {u"mistral:7b"_s, u"gemma3:4b"_s});
    auto view = std::make_unique<SettingsView>(core.settings, catalogue);
    QSignalSpy updated(view.get(), &SettingsView::modelNamesUpdated);
    show(*view);
    QVERIFY(updated.count() > 0 || updated.wait());

    // Half typed, the cursor inside the name, when the server's answer replaces the list.
    QLineEdit& field = child<QLineEdit>(*view, u"modelField"_s);
    field.setFocus();
    QTest::keySequence(&field, QKeySequence::SelectAll);
    QTest::keyClicks(&field, u"my-llama"_s);
    field.setCursorPosition(3);
    QSignalSpy modelChanged(&core.settings, &AppSettings::ollamaModelNameChanged);
    for (const bool serverAnswers : {true, false}) {
        if (!serverAnswers) {
            core.modelServer.stopListening();
            core.modelServer.closeConnections();
        }
        updated.clear();
        catalogue.refresh();
        QVERIFY(updated.wait());
        QCOMPARE(view->modelNames().size(), serverAnswers ? 2 : 0);
        QCOMPARE(field.text(), u"my-llama"_s);
        QCOMPARE(field.cursorPosition(), 3);
        QCOMPARE(modelChanged.count(), 0);
    }
    // Typing goes on where it was, with no list to offer.
    QTest::keyClicks(&field, u"X"_s);
    QCOMPARE(core.settings.ollamaModelName(), u"my-Xllama"_s);
}

void TestSettingsView::chineseTextsUseFullWidthPunctuation()
{
    CoreFixture core;
    ModelCatalogue catalogue(core.ollama, core.settings);
    core.settings.setOllamaBaseURL(u"ftp://127.0.0.1"_s); // shows the address problem line too
    auto view = showView(core, catalogue);
    // A half-width comma, colon, semicolon or bracket next to a Chinese character.
    static const QRegularExpression halfWidth(
        uR"([\x{3400}-\x{9fff}] ?[,:;()]|[,:;()] ?[\x{3400}-\x{9fff}])"_s);
    QStringList found;
    for (const QString& text : ScreenTexts::collect(*view)) {
        if (text.contains(halfWidth)) {
            found << text;
        }
    }
    found.removeDuplicates();
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u" | "_s)));
}

void TestSettingsView::modelFieldWordsFollowTheInterfaceLanguage()
{
    CoreFixture core;
    ModelCatalogue catalogue(core.ollama, core.settings);
    auto view = showView(core, catalogue);
    auto& section = child<QWidget>(*view, u"modelSection"_s);
    QLineEdit& field = child<QLineEdit>(*view, u"modelField"_s);
    field.clear();
    const auto shown = [&section] { return ScreenTexts::collect(section).join(u' '); };
    // Chinese words and punctuation, the names in them as the server writes them.
    QVERIFY2(shown().contains(u"Ollama 模型"_s), qPrintable(shown()));
    QVERIFY2(shown().contains(u"例如："_s), qPrintable(shown()));
    QVERIFY2(shown().contains(u"Ollama 模型，如 gemma3:4b 或 qwen2"_s), qPrintable(shown()));
    QVERIFY2(!shown().contains(u"e.g."_s) && !shown().contains(u" or "_s), qPrintable(shown()));

    InterfaceTranslator translator;
    translator.apply(InterfaceLanguage::Language::English);
    QTRY_VERIFY2(shown().contains(u"e.g."_s), qPrintable(shown()));
    QVERIFY2(shown().contains(u"gemma3:4b or qwen2"_s), qPrintable(shown()));
    QVERIFY2(!shown().contains(QRegularExpression(u"[\\x{3400}-\\x{9fff}，：]"_s)), qPrintable(shown()));
    // The names tests and screen readers find the field by stay.
    QCOMPARE(field.accessibleName(), u"Ollama Model"_s);
}

void TestSettingsView::modelOptionsStoreAndFollow()
{
    CoreFixture core;
    ModelCatalogue catalogue(core.ollama, core.settings);
    auto first = showView(core, catalogue);
    auto second = showView(core, catalogue);
    auto& thinking = child<QComboBox>(*first, u"thinkingMenu"_s);
    auto& context = child<QComboBox>(*first, u"contextLengthMenu"_s);
    auto& temperature = child<QDoubleSpinBox>(*first, u"temperatureField"_s);
    QCOMPARE(thinking.currentText(), u"自动"_s);
    QCOMPARE(context.currentText(), u"8,192（推荐）"_s);
    QCOMPARE(temperature.text(), u"模型默认"_s);
    QCOMPARE(thinking.accessibleName(), u"思考"_s);
    QCOMPARE(context.accessibleName(), u"上下文长度"_s);
    QCOMPARE(temperature.accessibleName(), u"温度"_s);

    // Chosen with the keyboard, stored at once, shown by the other window.
    thinking.setFocus();
    QTest::keyClick(&thinking, Qt::Key_Down);
    QCOMPARE(core.settings.ollamaThinking(), AppSettings::Thinking::On);
    QCOMPARE(child<QComboBox>(*second, u"thinkingMenu"_s).currentText(), u"开启"_s);
    QTest::keyClick(&thinking, Qt::Key_Down);
    QCOMPARE(core.settings.ollamaThinking(), AppSettings::Thinking::Off);

    context.setFocus();
    QTest::keyClick(&context, Qt::Key_Down);
    QCOMPARE(core.settings.ollamaContextLength(), 16384);
    QCOMPARE(child<QComboBox>(*second, u"contextLengthMenu"_s).currentText(), u"16,384"_s);

    temperature.setFocus();
    QTest::keySequence(&temperature, QKeySequence::SelectAll);
    QTest::keyClicks(&temperature, u"0.7"_s);
    QTest::keyClick(&temperature, Qt::Key_Return);
    QCOMPARE(core.settings.ollamaTemperature(), 0.7);
    QCOMPARE(child<QDoubleSpinBox>(*second, u"temperatureField"_s).value(), 0.7);
    // One step below zero is the model's own again.
    QTest::keySequence(&temperature, QKeySequence::SelectAll);
    QTest::keyClicks(&temperature, u"0"_s);
    QTest::keyClick(&temperature, Qt::Key_Return);
    QCOMPARE(core.settings.ollamaTemperature(), 0.0);
    QTest::keyClick(&temperature, Qt::Key_Down);
    QCOMPARE(core.settings.ollamaTemperature(), std::nullopt);
    QCOMPARE(temperature.text(), u"模型默认"_s);

    // A length written from elsewhere shows as itself.
    core.settings.setOllamaContextLength(5000);
    QCOMPARE(context.currentText(), u"5,000"_s);
    QTest::keyClick(&context, Qt::Key_Up);
    QCOMPARE(core.settings.ollamaContextLength(), 131072);
}

void TestSettingsView::maxAnswerLengthStoresAndFollows()
{
    CoreFixture core;
    ModelCatalogue catalogue(core.ollama, core.settings);
    auto first = showView(core, catalogue);
    auto second = showView(core, catalogue);
    auto& limit = child<QComboBox>(*first, u"maxAnswerLengthMenu"_s);
    QCOMPARE(limit.currentText(), u"8,192（推荐）"_s);
    QCOMPARE(limit.accessibleName(), u"回答长度上限"_s);

    // The last choice takes the limit away; the other window follows.
    limit.setFocus();
    QTest::keyClick(&limit, Qt::Key_End);
    QCOMPARE(core.settings.ollamaMaxAnswerTokens(), std::nullopt);
    QCOMPARE(child<QComboBox>(*second, u"maxAnswerLengthMenu"_s).currentText(), u"不限"_s);
    QTest::keyClick(&limit, Qt::Key_Home);
    QCOMPARE(core.settings.ollamaMaxAnswerTokens(), std::optional(2048));

    // A limit written from elsewhere shows as itself.
    core.settings.setOllamaMaxAnswerTokens(3000);
    QCOMPARE(limit.currentText(), u"3,000"_s);
    QTest::keyClick(&limit, Qt::Key_Up);
    QCOMPARE(core.settings.ollamaMaxAnswerTokens(), std::nullopt);
}

void TestSettingsView::capabilityLineSaysWhetherTheModelCanThink()
{
    CoreFixture core;
    ModelCatalogue catalogue(core.ollama, core.settings);
    core.modelServer.setHandler([](const RecordedRequest& request) {
        if (request.path() == "/api/show") {
            const bool thinks = request.body.contains("qwen3");
            return FakeHttpScript::json(200,
                ModelStream::showBody(thinks ? QStringList {u"completion"_s, u"thinking"_s}
                                             : QStringList {u"completion"_s, u"vision"_s}));
        }
        if (request.path() == "/api/tags") {
            return FakeHttpScript::json(200, ModelStream::tagsBody({u"gemma3:4b"_s, u"qwen3:8b"_s}));
        }
        return FakeHttpScript::response(404, "not found");
    });
    auto view = std::make_unique<SettingsView>(core.settings, catalogue);
    auto& options = child<ModelOptionsView>(*view, u"modelOptions"_s);
    QSignalSpy updated(&options, &ModelOptionsView::capabilitiesUpdated);
    show(*view);
    QVERIFY(updated.count() > 0 || updated.wait());
    auto& line = child<QLabel>(*view, u"thinkingCapability"_s);
    QCOMPARE(line.text(), u"gemma3:4b 不会思考：不会向它发送这项设置。"_s);

    // Another model: asked about once the typing pauses, and remembered for the analyses.
    QLineEdit& field = child<QLineEdit>(*view, u"modelField"_s);
    field.setFocus();
    QTest::keySequence(&field, QKeySequence::SelectAll);
    QTest::keyClicks(&field, u"qwen3:8b"_s);
    updated.clear();
    QVERIFY(updated.wait());
    QCOMPARE(updated.count(), 1);
    QCOMPARE(line.text(), u"qwen3:8b 可以思考。"_s);
    QVERIFY(core.ollama.cachedCapabilities(u"qwen3:8b"_s)->canThink());

    // No server: nothing said rather than something wrong.
    core.modelServer.stopListening();
    core.modelServer.closeConnections();
    pasteOver(child<QLineEdit>(*view, u"ollamaAddressField"_s), u"http://127.0.0.1:1"_s);
    updated.clear();
    QVERIFY(updated.wait());
    QVERIFY(!line.isVisible());
}

void TestSettingsView::storageLineNamesTheCredentialStore()
{
    CoreFixture core;
    ModelCatalogue catalogue(core.ollama, core.settings);
    QCOMPARE(core.settings.apiKeyStorage(), Storage::CredentialStore);
    auto view = showView(core, catalogue);
    auto& line = child<QLabel>(*view, u"keyStorageLine"_s);
    QVERIFY(line.isVisible());
    QCOMPARE(line.text(), u"Key 存放在系统凭据存储中。"_s);
}

void TestSettingsView::fixedSizeContentScrolls()
{
    CoreFixture core;
    ModelCatalogue catalogue(core.ollama, core.settings);
    auto view = showView(core, catalogue);
    QCOMPARE(view->size(), QSize(500, 580));
    QCOMPARE(view->minimumSize(), QSize(500, 580));
    QCOMPARE(view->maximumSize(), QSize(500, 580));

    auto& scroll = child<QScrollArea>(*view, u"settingsScroll"_s);
    QVERIFY(scroll.verticalScrollBar()->isVisible());
    QVERIFY(scroll.verticalScrollBar()->maximum() > 0);
    // Every section fits the width; the last one can be scrolled into view.
    const int viewportWidth = scroll.viewport()->width();
    for (const QString& name :
        {u"apiSection"_s, u"modelSection"_s, u"preferencesSection"_s, u"addressSection"_s}) {
        QWidget& section = child<QWidget>(*view, name);
        QVERIFY2(section.geometry().right() < viewportWidth, qPrintable(name));
        QVERIFY2(section.width() >= section.minimumSizeHint().width(), qPrintable(name));
    }
    QLineEdit& lastField = child<QLineEdit>(*view, u"trustMRRAddressField"_s);
    QVERIFY(
        lastField.mapTo(scroll.viewport(), QPoint()).y() + lastField.height() > scroll.viewport()->height());
    // Tabbing into it scrolls it into view.
    QLineEdit& previous = child<QLineEdit>(*view, u"ollamaAddressField"_s);
    previous.setFocus();
    QTest::keyClick(&previous, Qt::Key_Tab);
    QVERIFY(lastField.hasFocus());
    QTRY_VERIFY(scroll.verticalScrollBar()->value() > 0);
    const int top = lastField.mapTo(scroll.viewport(), QPoint()).y();
    QVERIFY(top >= 0 && top + lastField.height() <= scroll.viewport()->height());
}

void TestSettingsView::screenshots()
{
    CoreFixture core;
    ModelCatalogue catalogue(core.ollama, core.settings);
    core.setApiKey(u"tmrr_screenshot_key"_s);
    core.settings.setTrustMRRBaseURL(u"https://trustmrr.com"_s);
    answerSizedTags(core.modelServer,
        {{u"qwen3:8b"_s, 5225387923}, {u"gemma3:4b"_s, 3338801804}, {u"qwen2.5-coder:1.5b"_s, 986061892}});
    for (const auto language : {InterfaceLanguage::Language::Chinese, InterfaceLanguage::Language::English}) {
        InterfaceTranslator translator;
        translator.apply(language);
        for (const bool dark : {false, true}) {
            ScreenGrab::setAppearance(dark);
            core.settings.setOllamaBaseURL(u"http://127.0.0.1:11434"_s);
            SettingsView view(core.settings, catalogue);
            show(view);
            const QString name = u"settings-%1-%2"_s.arg(
                language == InterfaceLanguage::Language::English ? u"en"_s : u"zh"_s,
                dark ? u"dark"_s : u"light"_s);
            ScreenGrab::save(view, name + u"-top"_s);

            // The model menu open over the models of a server that answers.
            pasteOver(child<QLineEdit>(view, u"ollamaAddressField"_s), core.modelServer.url().toString());
            auto& menu = child<QComboBox>(view, u"modelMenu"_s);
            QTRY_COMPARE(menu.count(), 3);
            menu.setFocus();
            menu.showPopup();
            QTRY_VERIFY(menu.view()->isVisible());
            ScreenGrab::save(*menu.view()->window(), name + u"-model-menu"_s);
            menu.hidePopup();

            auto& scroll = child<QScrollArea>(view, u"settingsScroll"_s);
            pasteOver(child<QLineEdit>(view, u"trustMRRAddressField"_s), u"http://trustmrr.com"_s);
            settle();
            scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum());
            ScreenGrab::save(view, name + u"-bottom"_s);
            pasteOver(child<QLineEdit>(view, u"trustMRRAddressField"_s), u"https://trustmrr.com"_s);
        }
    }
    ScreenGrab::setAppearance(false);
}

QUARNEL_UI_TEST_MAIN(TestSettingsView)
#include "tst_settingsview.moc"
