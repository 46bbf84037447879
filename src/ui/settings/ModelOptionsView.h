#pragma once

#include <QWidget>

#include <optional>

class AppSettings;
class ModelCatalogue;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QVBoxLayout;

// The model's options in the settings window, under the model's name: whether it reasons first,
// its context length, its temperature and the longest answer asked for. Every choice is stored at once and
// every control follows changes made elsewhere. It says what the catalogue knows of the chosen model, so the
// window can say whether the reasoning setting reaches it.
class ModelOptionsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModelOptionsView)

public:
    // The context lengths offered, in tokens.
    static constexpr int contextLengths[] = {2048, 4096, 8192, 16384, 32768, 65536, 131072};
    // The answer lengths offered, in tokens, before "unlimited".
    static constexpr int maxAnswerLengths[] = {2048, 4096, 8192, 16384, 32768};

    ModelOptionsView(AppSettings& settings, ModelCatalogue& catalogue, QWidget* parent = nullptr);

signals:
    // An answer about the model's abilities came, or none could.
    void capabilitiesUpdated();

protected:
    void changeEvent(QEvent* event) override;

private:
    QComboBox* addMenuRow(QVBoxLayout& layout, const QString& objectName);
    QLabel* addNote(QVBoxLayout& layout, const QString& text);
    void retranslate();
    void showThinking();
    void showContextLength(int tokens);
    void showMaxAnswerLength(std::optional<int> tokens);
    void showTemperature(std::optional<double> temperature);
    void showCapability();
    void applyColors();

    AppSettings& m_settings;
    ModelCatalogue& m_catalogue;
    QComboBox* m_thinking = nullptr;
    QComboBox* m_contextLength = nullptr;
    QComboBox* m_maxAnswerLength = nullptr;
    QDoubleSpinBox* m_temperature = nullptr;
    QLabel* m_capability = nullptr;
    QLabel* m_thinkingNote = nullptr;
    QLabel* m_contextLengthNote = nullptr;
    QLabel* m_maxAnswerLengthNote = nullptr;
    QList<QLabel*> m_notes;
};
