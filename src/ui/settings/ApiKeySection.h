#pragma once

#include "settings/SectionCard.h"

class AppSettings;
class FieldHeading;
class QLabel;
class QLineEdit;
class QPushButton;

// The settings window's API key: the masked field, where the key is kept, and, when an older
// install left it in the preferences file, the button that removes it from there.
class ApiKeySection final : public SectionCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApiKeySection)

public:
    explicit ApiKeySection(AppSettings& settings, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void updateStorageLine();
    void applyColors();

    AppSettings& m_settings;
    FieldHeading* m_keyHeading = nullptr;
    QLineEdit* m_keyField = nullptr;
    QLabel* m_keyNote = nullptr;
    QLabel* m_storageLine = nullptr;
    QPushButton* m_removePlainTextKey = nullptr;
};
