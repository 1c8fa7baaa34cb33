// What the framework leaves out of the desktop on Linux: the drag actions offered, the owner of
// a separate window, whether a window is on screen, and whether a file manager is there. The
// X11 calls go through the framework's own connection and library handle.

// The framework's X11 declarations are needed here only, so only this file asks for them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/DesktopWindows.h"

namespace ui
{
namespace
{
::Display* display()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}

::Window windowOf (const juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr ? (::Window) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}

bool hasProperty (::Display* d, ::Window w, Atom property)
{
    juce::XWindowSystemUtilities::GetXProperty read (d, w, property, 0, 1, false, AnyPropertyType);
    return read.success && read.actualType != None;
}

/** The window the window manager knows of for `w`: the first one up the tree that it has
    marked as managed, else the topmost below the root (no window manager). */
::Window managedWindowAround (::Display* d, ::Window w)
{
    auto* x = juce::X11Symbols::getInstance();
    const Atom managed = juce::XWindowSystemUtilities::Atoms::getCreating (d, "WM_STATE");

    for (int depth = 0; w != 0 && depth < 64; ++depth)
    {
        if (hasProperty (d, w, managed))
            return w;

        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (x->xQueryTree (d, w, &root, &parent, &children, &count) == 0)
            return w;
        if (children != nullptr)
            x->xFree (children);
        if (parent == 0 || parent == root)
            return w;
        w = parent;
    }
    return w;
}

juce::File findOnPath (const juce::String& program)
{
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        if (folder.startsWithChar ('/'))
            if (const auto file = juce::File (folder).getChildFile (program); file.existsAsFile() && file.hasReadAccess())
                return file;
    return {};
}
} // namespace

bool dragFilesOut (const juce::StringArray& files, juce::Component& source)
{
    // The framework's drag sends "copy" with every position, yet names move, copy, link and
    // ask as the source window's actions, and takes only a copy for an answer: a target that
    // picks "move" gets the pointer's release as a leave. So the window offers copy alone.
    if (auto* d = display(); d != nullptr)
        if (const auto w = windowOf (source); w != 0)
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            const Atom actions = juce::XWindowSystemUtilities::Atoms::getCreating (d, "XdndActionList");
            const Atom copy = juce::XWindowSystemUtilities::Atoms::getCreating (d, "XdndActionCopy");
            auto* x = juce::X11Symbols::getInstance();
            x->xChangeProperty (d, w, actions, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&copy), 1);
            x->xFlush (d);
        }

    return juce::DragAndDropContainer::performExternalDragDropOfFiles (files, false, &source, nullptr);
}

bool keepAboveOwner (juce::Component& window, const juce::Component& owner)
{
    auto* d = display();
    const auto w = windowOf (window), o = windowOf (owner);
    if (d == nullptr || w == 0 || o == 0 || w == o)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    const ::Window ownerWindow = managedWindowAround (d, o);
    auto* x = juce::X11Symbols::getInstance();
    x->xChangeProperty (d, w, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*> (&ownerWindow), 1);
    x->xFlush (d);
    return true;
}

void tellWindowManagerLimits (juce::Component& window)
{
    auto* d = display();
    auto* peer = window.getPeer();
    const auto w = windowOf (window);
    auto* limits = peer != nullptr ? peer->getConstrainer() : nullptr;
    if (d == nullptr || w == 0 || limits == nullptr)
        return;

    // The framework's own hints mark a window it decorates itself as not resizable by the
    // window manager, then leave even that out once it moves it; these keep its bounds too.
    const double scale = peer->getPlatformScaleFactor();
    const auto knownFrame = peer->getFrameSizeIfPresent();
    const auto frame = knownFrame ? *knownFrame : juce::BorderSize<int>();
    const auto bounds = (window.getScreenBounds().toDouble() * scale).toNearestInt();
    const auto scaled = [scale] (int size, int border) { return std::max (1, juce::roundToInt (scale * size) - border); };

    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x = juce::X11Symbols::getInstance();
    if (auto* hints = x->xAllocSizeHints())
    {
        hints->flags = USPosition | USSize | PMinSize | PMaxSize;
        hints->x = bounds.getX();
        hints->y = bounds.getY();
        hints->width = bounds.getWidth();
        hints->height = bounds.getHeight();
        hints->min_width = scaled (limits->getMinimumWidth(), frame.getLeftAndRight());
        hints->min_height = scaled (limits->getMinimumHeight(), frame.getTopAndBottom());
        hints->max_width = scaled (limits->getMaximumWidth(), frame.getLeftAndRight());
        hints->max_height = scaled (limits->getMaximumHeight(), frame.getTopAndBottom());
        x->xSetWMNormalHints (d, w, hints);
        x->xFree (hints);
        x->xFlush (d);
    }
}

bool isOnScreen (const juce::Component& component)
{
    auto* d = display();
    const auto w = windowOf (component);
    if (d == nullptr || w == 0)
        return true;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes {};
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (d, w, &attributes) == 0)
        return true;
    return attributes.map_state == IsViewable;
}

bool canRevealFiles() { return findOnPath ("xdg-open") != juce::File(); }

bool revealInFileManager (const juce::File& file)
{
    // The framework tries a chain of programs through the shell, which prints a "not found"
    // line for each one missing: start it only when the first of them is there.
    if (! canRevealFiles())
        return false;
    file.revealToUser();
    return true;
}

juce::String pathForUser (const juce::File& file)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    if (file.isAChildOf (home))
        return "~/" + file.getRelativePathFrom (home);
    return file.getFullPathName();
}

} // namespace ui
