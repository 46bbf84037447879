#pragma once

#include <QTimer>
#include <QWidget>

#include <optional>

class AppSettings;
class OllamaManager;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QVBoxLayout;

// The model's options in the settings window, under the model's name: whether it reasons first,
// its context length and its temperature. Every choice is stored at once and every control follows
// changes made elsewhere. It asks the server what the chosen model can do, so the window can say
// whether the reasoning setting reaches it.
class ModelOptionsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModelOptionsView)

public:
    // The context lengths offered, in tokens.
    static constexpr int contextLengths[] = {2048, 4096, 8192, 16384, 32768, 65536, 131072};

    ModelOptionsView(AppSettings& settings, OllamaManager& ollama, QWidget* parent = nullptr);

    // Asks the server about the model now (the window was opened).
    void refreshCapabilities();

signals:
    // An answer about the model's abilities came, or none could.
    void capabilitiesUpdated();

protected:
    void changeEvent(QEvent* event) override;

private:
    QComboBox* addMenuRow(QVBoxLayout& layout, const QString& name, const QString& objectName);
    QLabel* addNote(QVBoxLayout& layout, const QString& text);
    void showThinking();
    void showContextLength(int tokens);
    void showTemperature(std::optional<double> temperature);
    void showCapability(const std::optional<bool>& canThink);
    void applyColors();

    AppSettings& m_settings;
    OllamaManager& m_ollama;
    QComboBox* m_thinking = nullptr;
    QComboBox* m_contextLength = nullptr;
    QDoubleSpinBox* m_temperature = nullptr;
    QLabel* m_capability = nullptr;
    QList<QLabel*> m_notes;
    QTimer m_fetchDelay;
    quint64 m_fetchGeneration = 0;
};
