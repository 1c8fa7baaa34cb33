#pragma once

// Include in a test file whose tests open real windows (they live in a folder named "display",
// which runs them on a virtual X server and links Xlib). Sets JUCE up like JuceEnvironment and
// keeps X errors from ending the process: a bare server has no window manager, so some of the
// window-manager properties JUCE asks about do not exist there. JUCE installs the same kind of
// handler in stand-alone apps, but not in plug-ins or test programs.

#include "support/JuceEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Xlib's own header defines macros that clash with JUCE's names; its handler types are
// pointers, which C passes alike whatever they point to.
extern "C" void* XSetErrorHandler (int (*handler) (void* display, void* errorEvent));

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
