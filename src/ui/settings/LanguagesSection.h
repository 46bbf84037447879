#pragma once

#include "settings/InterfaceLanguage.h"
#include "settings/SectionCard.h"

class AppSettings;
class QComboBox;

// The settings window's languages: the one the analyses are written in and the one the interface
// speaks, two settings apart.
class LanguagesSection final : public SectionCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LanguagesSection)

public:
    explicit LanguagesSection(AppSettings& settings, QWidget* parent = nullptr);

private:
    // A row of a label and a menu named after it.
    QComboBox* addMenuRow(const QString& name, const QString& objectName);
    void showLanguage(const QString& language);
    void showInterfaceLanguage(InterfaceLanguage::Setting language);

    AppSettings& m_settings;
    QComboBox* m_language = nullptr;
    QComboBox* m_interfaceLanguage = nullptr;
};
