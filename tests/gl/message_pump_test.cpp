#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>
#include <array>
#include <qpa/qwindowsysteminterface.h>

#include "gl/gl_window.h"
#include "gl/virtual_keys.h"
#include "gl_test_support.h"

namespace tarvok::testing {
namespace {

// A GL window with an empty window-system queue: what the opening left queued is delivered first.
class MessagePumpTest : public GlWindowTest {
protected:
    void SetUp() override
    {
        GlWindowTest::SetUp();
        OpenGlWindow(800, 600, true);
        ASSERT_NE(GlWindow.WindowHandle, nullptr);
        QWindowSystemInterface::flushWindowSystemEvents();
        ASSERT_EQ(QWindowSystemInterface::windowSystemEventsQueued(), 0);
    }

    // A key press as the window system reports it: queued, not delivered.
    static void QueueKeyPress(Qt::Key key)
    {
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(GlWindow.WindowHandle, QEvent::KeyPress,
                                                                                             key, Qt::NoModifier);
    }

    static bool Down(Qt::Key key) { return GlWindow.KeyDown[static_cast<std::size_t>(VirtualKeyFor(key))]; }
};

TEST_F(MessagePumpTest, HandlesOneQueuedMessagePerCallInTheirOrder)
{
    const std::array<Qt::Key, 3> keys{Qt::Key_A, Qt::Key_B, Qt::Key_C};
    for (Qt::Key key : keys) QueueKeyPress(key);
    ASSERT_EQ(QWindowSystemInterface::windowSystemEventsQueued(), 3);
    for (std::size_t call = 0; call < keys.size(); ++call) {
        PumpMessages();
        for (std::size_t k = 0; k < keys.size(); ++k) EXPECT_EQ(Down(keys[k]), k <= call) << "key " << k << " after call " << call + 1;
        EXPECT_EQ(QWindowSystemInterface::windowSystemEventsQueued(), static_cast<int>(keys.size() - call - 1));
    }
}

TEST_F(MessagePumpTest, EmptyQueueReturnsWithoutWaiting)
{
    // A pump that waited for the next message would hang here: nothing else is sent to the window.
    PumpMessages();
    PumpMessages();
    EXPECT_FALSE(Down(Qt::Key_A));
    EXPECT_FALSE(Down(Qt::Key_Escape));
}

TEST_F(MessagePumpTest, PostedEventWaitsBehindAQueuedWindowSystemEvent)
{
    QueueKeyPress(Qt::Key_A);
    QCoreApplication::postEvent(GlWindow.WindowHandle, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier));
    PumpMessages();
    EXPECT_TRUE(Down(Qt::Key_A));
    EXPECT_FALSE(Down(Qt::Key_B));
    PumpMessages();
    EXPECT_TRUE(Down(Qt::Key_B));
}

TEST_F(MessagePumpTest, PresentFrameHandlesOneMessage)
{
    QueueKeyPress(Qt::Key_Space);
    QueueKeyPress(Qt::Key_Escape);
    PresentFrame();
    EXPECT_TRUE(Down(Qt::Key_Space));
    EXPECT_FALSE(Down(Qt::Key_Escape));
    PresentFrame();
    EXPECT_TRUE(Down(Qt::Key_Escape));
}

}  // namespace
}  // namespace tarvok::testing
