#include "settings/ModelSection.h"

#include "analysis/ModelCatalogue.h"
#include "common/TextFieldBinding.h"
#include "settings/AppSettings.h"
#include "settings/FieldHeading.h"
#include "settings/ModelOptionsView.h"

#include <QCompleter>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStringListModel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ModelSection::ModelSection(AppSettings& settings, ModelCatalogue& catalogue, QWidget* parent)
    : SectionCard(QString(), parent)
    , m_settings(settings)
{
    setObjectName(u"modelSection"_s);
    content().addWidget(new FieldHeading(u"Ollama Model"_s, u"e.g."_s, u"gemma3:4b or qwen2"_s));

    m_modelField = addTextField(u"Ollama Model"_s);
    m_modelField->setObjectName(u"modelField"_s);
    TextFieldBinding::bind(*m_modelField, m_settings, &AppSettings::ollamaModelName,
        &AppSettings::ollamaModelNameChanged,
        [this](const QString& text) { m_settings.setOllamaModelName(text); });

    // Free text stays allowed: the list only offers what the server has.
    m_modelNames = new QStringListModel(this);
    auto* completer = new QCompleter(m_modelNames, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    m_modelField->setCompleter(completer);
    connect(&catalogue, &ModelCatalogue::modelNamesUpdated, this, [this, &catalogue] {
        m_modelNames->setStringList(catalogue.modelNames());
        emit modelNamesUpdated();
    });

    m_note = addNote(QString());
    m_note->setObjectName(u"modelNote"_s);
    m_note->setTextFormat(Qt::MarkdownText);

    content().addWidget(new ModelOptionsView(m_settings, catalogue, this));
    retranslate();
}

QStringList ModelSection::modelNames() const
{
    return m_modelNames->stringList();
}

void ModelSection::changeEvent(QEvent* event)
{
    SectionCard::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void ModelSection::retranslate()
{
    setTitle(tr("本地大模型"));
    // The backticks mark inline code, shown in the fixed-pitch font without the backticks.
    m_note->setText(tr("请确保填写的模型名称与本地 `ollama list` 中的名称完全一致。"));
}
