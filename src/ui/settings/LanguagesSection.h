#pragma once

#include "settings/InterfaceLanguage.h"
#include "settings/SectionCard.h"

class AppSettings;
class QComboBox;
class QLabel;

// The settings window's languages: the one the analyses are written in and the one the interface
// speaks, two settings apart.
class LanguagesSection final : public SectionCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LanguagesSection)

public:
    explicit LanguagesSection(AppSettings& settings, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    // A row of a label and a menu named after it, in retranslate().
    QComboBox* addMenuRow(const QString& objectName);
    void retranslate();
    void showLanguage(const QString& language);
    void showInterfaceLanguage(InterfaceLanguage::Setting language);

    AppSettings& m_settings;
    QComboBox* m_language = nullptr;
    QComboBox* m_interfaceLanguage = nullptr;
    QLabel* m_languageNote = nullptr;
    QLabel* m_interfaceLanguageNote = nullptr;
};
