#pragma once

#include "service/Startup.h"

#include <QUrl>
#include <QWidget>

#include <optional>

class AnalysisLibrary;
class LinkLabel;
class QLabel;
class StarButton;

// The top of the detail pane: the startup's name, its website link and, with the window's library,
// the star that puts it on the watchlist; its description below.
class RecordHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordHeader)

public:
    // Without a library there is no star.
    explicit RecordHeader(AnalysisLibrary* library, QWidget* parent = nullptr);
    ~RecordHeader() override;

    void setStartup(const Startup& startup);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void showDescription();
    void toggleStar(bool starred);
    void updateColours();

    AnalysisLibrary* m_library;
    QLabel* m_name = nullptr;
    LinkLabel* m_link = nullptr;
    StarButton* m_star = nullptr;
    QLabel* m_description = nullptr;
    std::optional<Startup> m_startup;
    std::optional<QUrl> m_website;
};
