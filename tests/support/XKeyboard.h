#pragma once

// Key presses delivered to a window on the (virtual) X display as the X server delivers a real
// keyboard's: press and release events that the window's own event handling reads, so the keys go
// wherever the keyboard focus is, as a user's typing does. For tests in "display" folders (they
// link Xlib). Xlib's header is not included: its macros clash with JUCE's names; the few calls
// and the key event's layout are declared here instead, as Xlib's ABI fixes them.

#include "support/JuceEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

extern "C" void* XOpenDisplay (const char* name);
extern "C" unsigned char XKeysymToKeycode (void* display, unsigned long keysym);
extern "C" int XSendEvent (void* display, unsigned long window, int propagate, long eventMask, void* event);
extern "C" int XFlush (void* display);
extern "C" unsigned long XInternAtom (void* display, const char* name, int onlyIfExists);

namespace xkeyboard
{
/** XKeyEvent, inside the 24 longs of an XEvent. */
struct KeyEvent
{
    int type;
    unsigned long serial;
    int sendEvent;
    void* display;
    unsigned long window, root, subwindow, time;
    int x, y, xRoot, yRoot;
    unsigned int state, keycode;
    int sameScreen;
};

/** XClientMessageEvent. */
struct MessageEvent
{
    int type;
    unsigned long serial;
    int sendEvent;
    void* display;
    unsigned long window, messageType;
    int format;
    long data[5];
};

union Event
{
    KeyEvent key;
    MessageEvent message;
    long pad[24];
};

inline constexpr int keyPressType = 2, keyReleaseType = 3, clientMessageType = 33;
inline constexpr long keyPressMask = 1L << 0, keyReleaseMask = 1L << 1;
inline constexpr unsigned int controlMask = 1u << 2;

inline constexpr unsigned long returnKey = 0xff0d, controlKey = 0xffe3;

/** The display the keys are sent on: a connection of its own to the server the tests use. */
inline void* display()
{
    static void* connection = XOpenDisplay (nullptr);
    return connection;
}

/** Sends one key event for `keysym` to the window of `component` (it must be on the desktop). */
inline bool sendKey (juce::Component& component, unsigned long keysym, bool down, unsigned int state)
{
    auto* peer = component.getPeer();
    if (peer == nullptr || display() == nullptr)
        return false;

    static unsigned long time = 1000;
    Event event;
    std::memset (&event, 0, sizeof (event));
    event.key.type = down ? keyPressType : keyReleaseType;
    event.key.sendEvent = 1;
    event.key.display = display();
    event.key.window = (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle();
    event.key.time = time += 10;
    event.key.state = state;
    event.key.keycode = XKeysymToKeycode (display(), keysym);
    event.key.sameScreen = 1;
    if (event.key.keycode == 0)
        return false;

    const bool sent = XSendEvent (display(), event.key.window, 0, down ? keyPressMask : keyReleaseMask, &event) != 0;
    XFlush (display());
    return sent;
}

/** Sends the window of `component` a message of a type no one handles. JUCE reads its X events
    only when its connection turns readable; a reply it waits for elsewhere (a pointer query
    from a timer, say) takes the events queued behind it into Xlib's own queue, where they sit
    until the next event arrives. A real keyboard's next event comes soon; a test's may never. */
inline void nudge (juce::Component& component)
{
    auto* peer = component.getPeer();
    if (peer == nullptr || display() == nullptr)
        return;

    Event event;
    std::memset (&event, 0, sizeof (event));
    event.message.type = clientMessageType;
    event.message.sendEvent = 1;
    event.message.display = display();
    event.message.window = (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle();
    event.message.messageType = XInternAtom (display(), "_TEST_NUDGE", 0);
    event.message.format = 32;
    XSendEvent (display(), event.message.window, 0, 0, &event); // no mask: to the window's own client
    XFlush (display());
}

/** Handles messages until `done`, as testaudio::pumpUntil, nudging the window of `component`
    every 20 ms (while it exists) so that keys already sent are read. */
template <typename Done>
bool pumpUntil (juce::Component& component, Done done)
{
    juce::Component::SafePointer<juce::Component> window (&component);
    for (int i = 0; i < 50; ++i)
    {
        const auto end = juce::Time::getMillisecondCounter() + 20;
        while (! done() && juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (2);
        if (done())
            return true;
        if (window != nullptr)
            nudge (*window);
    }
    return done();
}

/** Presses and releases one key, with Control held around it when `control`. */
inline bool press (juce::Component& component, unsigned long keysym, bool control = false)
{
    bool ok = true;
    if (control)
        ok = sendKey (component, controlKey, true, 0);
    const unsigned int state = control ? controlMask : 0;
    ok = ok && sendKey (component, keysym, true, state) && sendKey (component, keysym, false, state);
    if (control)
        ok = ok && sendKey (component, controlKey, false, controlMask);
    return ok;
}

/** Types lower-case letters, digits and blanks, one key each. */
inline bool type (juce::Component& component, const char* text)
{
    for (const char* c = text; *c != 0; ++c)
        if (! press (component, (unsigned long) (unsigned char) *c))
            return false;
    return true;
}
} // namespace xkeyboard
