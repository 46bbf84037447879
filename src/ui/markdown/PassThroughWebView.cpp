#include "markdown/PassThroughWebView.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QWebEngineContextMenuRequest>
#include <QWheelEvent>

PassThroughWebView::PassThroughWebView(QWidget* parent)
    : QWebEngineView(parent)
{
    setAcceptDrops(false);
}

bool PassThroughWebView::event(QEvent* event)
{
    // The engine draws and takes input in a child widget it creates when the page starts; wheel
    // events arrive there, not here.
    if (event->type() == QEvent::ChildAdded) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType()) {
            child->installEventFilter(this);
        }
    }
    return QWebEngineView::event(event);
}

bool PassThroughWebView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && watched->isWidgetType() && watched->parent() == this) {
        forwardWheel(*static_cast<QWheelEvent*>(event), *static_cast<QWidget*>(watched));
        return true;
    }
    return QWebEngineView::eventFilter(watched, event);
}

void PassThroughWebView::wheelEvent(QWheelEvent* event)
{
    forwardWheel(*event, *this);
}

void PassThroughWebView::forwardWheel(const QWheelEvent& event, const QWidget& source)
{
    const QPointF sourcePosition = source.mapToGlobal(event.position());
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        QWheelEvent copy(ancestor->mapFromGlobal(sourcePosition), event.globalPosition(), event.pixelDelta(),
            event.angleDelta(), event.buttons(), event.modifiers(), event.phase(), event.inverted(),
            event.source(), event.pointingDevice());
        copy.setTimestamp(event.timestamp());
        copy.setAccepted(false);
        QCoreApplication::sendEvent(ancestor, &copy);
        if (copy.isAccepted()) {
            break;
        }
        if (ancestor->isWindow()) {
            break;
        }
    }
}

void PassThroughWebView::contextMenuEvent(QContextMenuEvent* event)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QWebEngineContextMenuRequest* request = lastContextMenuRequest();
    if (request && request->linkUrl().isValid()) {
        menu->addAction(pageAction(QWebEnginePage::CopyLinkToClipboard));
    }
    menu->addAction(pageAction(QWebEnginePage::Copy));
    menu->addAction(pageAction(QWebEnginePage::SelectAll));
    menu->popup(event->globalPos());
}
