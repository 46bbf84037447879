#include "settings/ModelNameBox.h"

#include "analysis/ModelCatalogue.h"
#include "common/TextFieldBinding.h"
#include "settings/AppSettings.h"
#include "settings/ModelChoices.h"

#include <QCompleter>
#include <QLineEdit>

using namespace Qt::StringLiterals;

ModelNameBox::ModelNameBox(AppSettings& settings, ModelCatalogue& catalogue, QWidget* parent)
    : QComboBox(parent)
    , m_settings(settings)
    , m_field(new QLineEdit)
    , m_choices(new ModelChoices(this))
{
    setObjectName(u"modelMenu"_s);
    setModel(m_choices);
    setInsertPolicy(QComboBox::NoInsert); // a typed name is a value, not a new item of the list
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Part of a name finds the models that contain it, in any case; taking one writes the name.
    auto* completer = new QCompleter(m_choices, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionRole(Qt::EditRole);
    m_field->setCompleter(completer); // before the box would make a completer of its own
    setLineEdit(m_field);
    setCompleter(completer);

    m_field->setObjectName(u"modelField"_s);
    m_field->setAccessibleName(u"Ollama Model"_s);
    TextFieldBinding::bind(*m_field, m_settings, &AppSettings::ollamaModelName,
        &AppSettings::ollamaModelNameChanged,
        [this](const QString& text) { m_settings.setOllamaModelName(text); });
    connect(&m_settings, &AppSettings::ollamaModelNameChanged, this, &ModelNameBox::pickTypedName);

    connect(&catalogue, &ModelCatalogue::modelNamesUpdated, this, [this, &catalogue] {
        showModels(catalogue.models());
        emit modelNamesUpdated();
    });
    showModels(catalogue.models());
}

QStringList ModelNameBox::modelNames() const
{
    QStringList names;
    for (const InstalledModel& model : m_choices->models()) {
        names.append(model.name);
    }
    return names;
}

void ModelNameBox::showModels(const InstalledModels& models)
{
    // A combo box empties its field when its list is replaced, then shows the first item in it:
    // neither may reach the setting, and the user's text and cursor come back as they were.
    const QString text = m_field->text();
    const int cursor = m_field->cursorPosition();
    const int selectionStart = m_field->selectionStart();
    const int selectionLength = static_cast<int>(m_field->selectedText().size());
    {
        const QSignalBlocker quietBox(this);
        const QSignalBlocker quietField(m_field);
        m_choices->setModels(models, locale());
        setCurrentIndex(findData(text, Qt::EditRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
        if (m_field->text() != text) {
            m_field->setText(text);
        }
    }
    if (selectionLength > 0) {
        const bool cursorAtStart = cursor == selectionStart;
        m_field->setSelection(cursorAtStart ? selectionStart + selectionLength : selectionStart,
            cursorAtStart ? -selectionLength : selectionLength);
    } else {
        m_field->setCursorPosition(cursor);
    }
}

void ModelNameBox::pickTypedName()
{
    // Only a model of exactly the typed name: the box then shows that name, which is already the text.
    const int index = findData(m_field->text(), Qt::EditRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0 && index != currentIndex()) {
        const QSignalBlocker quiet(this);
        setCurrentIndex(index);
    }
}
