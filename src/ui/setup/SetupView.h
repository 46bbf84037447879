#pragma once

#include <QWidget>

class AppSettings;
class KeyBadge;
class LinkButton;
class QLabel;
class QLineEdit;

// The first-run screen of the sidebar column: asks for the TrustMRR API key. The field edits the
// stored key directly, so the first character typed or pasted makes the window switch to the
// startup list.
class SetupView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SetupView)

public:
    explicit SetupView(AppSettings& settings, QWidget* parent = nullptr);

    // How long after each appearance the key field takes the keyboard focus.
    static constexpr int focusDelayMs = 300;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateDeveloperLink();
    void updateStorageHint();
    void applyColors();

    AppSettings& m_settings;
    KeyBadge* m_badge;
    QLabel* m_title;
    QLabel* m_subtitle;
    QLineEdit* m_keyField;
    QLabel* m_hintIcon;
    QLabel* m_hint;
    LinkButton* m_developerLink;
};
