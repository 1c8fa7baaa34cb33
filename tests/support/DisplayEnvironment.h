#pragma once

// Include in a test file whose tests open real windows (they live in a folder named "display",
// which runs them on a virtual X server and links Xlib). Sets JUCE up like JuceEnvironment and
// keeps X errors from ending the process: a bare server has no window manager, so some of the
// window-manager properties JUCE asks about do not exist there. JUCE installs the same kind of
// handler in stand-alone apps, but not in plug-ins or test programs.

#include "support/JuceEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Xlib's own header defines macros that clash with JUCE's names; its handler types are
// pointers, which C passes alike whatever they point to, and its Window and Atom are unsigned
// longs.
extern "C" void* XSetErrorHandler (int (*handler) (void* display, void* errorEvent));
extern "C" void* XOpenDisplay (const char* name);
extern "C" int XCloseDisplay (void* display);
extern "C" unsigned long XInternAtom (void* display, const char* name, int onlyIfExists);
extern "C" char* XGetAtomName (void* display, unsigned long atom);
extern "C" int XFree (void* data);
extern "C" int XGetWindowProperty (void* display, unsigned long window, unsigned long property, long offset, long length,
                                   int deleteIt, unsigned long type, unsigned long* actualType, int* actualFormat,
                                   unsigned long* count, unsigned long* bytesAfter, unsigned char** data);

namespace testaudio
{
extern "C" inline int ignoreXError (void*, void*) { return 0; }

class DisplayEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { XSetErrorHandler (ignoreXError); }
};

inline ::testing::Environment* const displayEnvironment =
    ::testing::AddGlobalTestEnvironment (new DisplayEnvironment);

/** The X window of a component's desktop window, 0 when it has none. */
inline unsigned long windowOf (const juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr ? (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}

/** A window's property of 32-bit items (atoms or windows), read through a connection of the
    test's own; atoms come back as their names. Empty when the window lacks it. */
inline std::vector<unsigned long> windowProperty (unsigned long window, const char* property)
{
    std::vector<unsigned long> items;
    void* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return items;
    unsigned long type = 0, count = 0, after = 0;
    int format = 0;
    unsigned char* data = nullptr;
    const unsigned long anyType = 0;
    if (XGetWindowProperty (display, window, XInternAtom (display, property, 0), 0, 64, 0, anyType, &type, &format, &count,
                            &after, &data) == 0
        && data != nullptr && format == 32)
        for (unsigned long i = 0; i < count; ++i)
            items.push_back (reinterpret_cast<unsigned long*> (data)[i]);
    if (data != nullptr)
        XFree (data);
    XCloseDisplay (display);
    return items;
}

/** The names of the atoms a window's property lists. */
inline juce::StringArray windowAtoms (unsigned long window, const char* property)
{
    juce::StringArray names;
    void* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return names;
    for (auto atom : windowProperty (window, property))
        if (char* name = XGetAtomName (display, atom))
        {
            names.add (name);
            XFree (name);
        }
    XCloseDisplay (display);
    return names;
}

/** Waits for the file chooser just launched to open as a real window on the desktop, checks it,
    then cancels it as its Cancel button does and waits until it has gone. */
inline void cancelOpenFileChooser()
{
    ASSERT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
    auto* dialog = juce::Component::getCurrentlyModalComponent();
    EXPECT_TRUE (dialog->isOnDesktop());
    EXPECT_NE (dynamic_cast<juce::FileChooserDialogBox*> (dialog), nullptr);

    dialog->exitModalState (0);
    pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}
} // namespace testaudio
