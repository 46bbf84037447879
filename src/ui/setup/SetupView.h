#pragma once

#include <QWidget>

class AppSettings;
class KeyBadge;
class LinkButton;
class QLabel;
class QLineEdit;
class QPushButton;
class SymbolLabel;

// The first-run screen of the sidebar column: asks for the TrustMRR API key. The field edits the
// stored key directly; the window moves on to the startup list once the entry is finished: the
// "保存并开始" button, Return, the field let go of, or a key arriving in one piece (a paste).
// While the user types the key by hand, character by character, the screen stays.
class SetupView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SetupView)

public:
    explicit SetupView(AppSettings& settings, QWidget* parent = nullptr);
    ~SetupView() override;

    // How long after each appearance the key field takes the keyboard focus.
    static constexpr int focusDelayMs = 300;

    // The user is typing the key by hand and has not finished.
    bool isEnteringKey() const { return m_isEnteringKey; }
    // The user has typed or pasted into the field here (a key set elsewhere only shows in it).
    bool hasEnteredKey() const { return m_hasEnteredKey; }

signals:
    // The key entry ended: the button, Return, the field lost the focus, or a paste.
    void keyEntryFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void updateDeveloperLink();
    void updateStorageHint();
    void applyColors();
    void keyEdited();
    void finishKeyEntry();
    void updateStartButton();

    AppSettings& m_settings;
    KeyBadge* m_badge;
    QLabel* m_title;
    QLabel* m_subtitle;
    QLineEdit* m_keyField;
    QPushButton* m_startButton;
    QLabel* m_returnHint;
    SymbolLabel* m_hintIcon;
    QLabel* m_hint;
    LinkButton* m_developerLink;

    bool m_isEnteringKey = false;
    bool m_hasEnteredKey = false;
    bool m_lastInputWasKeystroke = false;
};
