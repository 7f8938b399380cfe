#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QtGui/private/qguiapplication_p.h>
#include <memory>
#include <qpa/qwindowsysteminterface_p.h>
#include <vector>

#include "gl/gl_window.h"

// Qt keeps the events of the window system (keys, mouse, size, expose, close ...) in one queue and
// normally delivers all of them per pass of its event dispatcher. The pump below takes them one at
// a time, so a burst of messages never stretches a benchmark frame.

namespace tarvok {
namespace {

using QueuedEvents = QWindowSystemInterfacePrivate;
using WindowSystemEvent = QWindowSystemInterfacePrivate::WindowSystemEvent;

// Sees every event the dispatcher delivers on the GUI thread; counts them while a pass runs.
class DeliveryCounter final : public QObject {
public:
    explicit DeliveryCounter(QObject* parent) : QObject(parent) {}

    bool eventFilter(QObject*, QEvent*) override
    {
        if (counting) ++delivered;
        return false;
    }

    bool counting = false;
    int delivered = 0;
};

// Installed while the dispatcher runs its pass. The pass moves what the X server sent into the
// queue and then delivers the queue; a marker put at the front of the queue beforehand reaches this
// handler first, and it takes everything behind the marker out, so nothing is delivered. Every
// other event is delivered as usual, so nothing is ever dropped.
class HoldingHandler final : public QWindowSystemEventHandler {
public:
    bool sendEvent(WindowSystemEvent* event) override
    {
        if (event != marker) return QWindowSystemEventHandler::sendEvent(event);
        marker = nullptr;  // Qt deletes it when this returns
        // A modal loop opened by something the pass delivered must see its events at once.
        if (QThread::currentThread()->loopLevel() == loopLevel) {
            while (WindowSystemEvent* queued = QueuedEvents::windowSystemEventQueue.takeFirstOrReturnNull()) held.push_back(queued);
        }
        return false;
    }

    WindowSystemEvent* marker = nullptr;
    int loopLevel = 0;
    std::vector<WindowSystemEvent*> held;
};

HoldingHandler& Holder()
{
    static HoldingHandler handler;
    return handler;
}

DeliveryCounter& Counter(QCoreApplication& application)
{
    static QPointer<DeliveryCounter> counter;
    if (!counter) {
        // Owned by the application, so it goes with it (and a later application gets a new one).
        counter = new DeliveryCounter(&application);
        application.installEventFilter(counter);
    }
    return *counter;
}

// Removes the first queued window-system event and delivers it; false when the queue is empty.
bool DeliverOneQueued()
{
    const std::unique_ptr<WindowSystemEvent> event(QueuedEvents::getWindowSystemEvent());
    if (!event) return false;
    if (QueuedEvents::eventHandler != nullptr) {
        QueuedEvents::eventHandler->sendEvent(event.get());
    } else {
        QGuiApplicationPrivate::processWindowSystemEvent(event.get());
    }
    return true;
}

// One pass of the dispatcher that never waits. It delivers posted events, due timers and socket
// notices as Qt does, but leaves the window-system events it reads in the queue. True when the pass
// delivered anything.
bool DispatchPassHoldingWindowEvents(QCoreApplication& application)
{
    HoldingHandler& holder = Holder();
    QueuedEvents::installWindowSystemEventHandler(&holder);
    if (QueuedEvents::eventHandler != &holder) {
        // Someone else filters the window-system events: leave the pass to Qt as it is.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return true;
    }
    DeliveryCounter& counter = Counter(application);
    counter.delivered = 0;
    counter.counting = true;
    holder.loopLevel = QThread::currentThread()->loopLevel();
    // The queue owns the marker from here on; as a flush request it would be harmless even if Qt
    // ever handled it itself.
    auto marker = std::make_unique<QWindowSystemInterfacePrivate::FlushEventsEvent>(QEventLoop::AllEvents);
    holder.marker = marker.get();
    QueuedEvents::windowSystemEventQueue.prepend(marker.release());

    QCoreApplication::processEvents(QEventLoop::AllEvents);

    counter.counting = false;
    QueuedEvents::removeWindowSystemEventhandler(&holder);
    // A pass that never came to the window-system events leaves the marker queued.
    if (holder.marker != nullptr) QueuedEvents::windowSystemEventQueue.remove(holder.marker);
    holder.marker = nullptr;
    // The held events go back to the front, in their order, ahead of anything queued since.
    for (auto event = holder.held.rbegin(); event != holder.held.rend(); ++event) QueuedEvents::windowSystemEventQueue.prepend(*event);
    holder.held.clear();
    return counter.delivered > 0;
}

bool pumping = false;

}  // namespace

void PumpMessages()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr) return;
    if (DeliverOneQueued()) return;
    // Something the pass delivers may present a frame itself; that inner call only takes from the queue.
    if (pumping) return;
    pumping = true;
    const bool delivered = DispatchPassHoldingWindowEvents(*application);
    pumping = false;
    if (!delivered) DeliverOneQueued();
}

}  // namespace tarvok
