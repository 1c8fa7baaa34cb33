#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor's fonts, drawn from typefaces embedded in the plug-in, so text looks the same on
    every machine and no system font is needed.

    The sans family (regular and bold) stands in for the plain and condensed faces of the design;
    the condensed title face is the bold face drawn narrower. The brand face is Michroma.
*/
namespace ui
{

/** Body text: the sans family at `height`, bold or plain. */
juce::Font text (float height, bool bold);

/** Titles and button captions: the bold sans drawn at titleWidthScale. */
juce::Font title (float height);

/** The product name's face; falls back to title() when the embedded face cannot be loaded. */
juce::Font brand (float height);

/** Horizontal scale that turns the bold sans into the condensed title face. */
inline constexpr float titleWidthScale = 0.85f;

/**
    While at least one of these exists, fonts that name no family (the framework's own label,
    toggle and text-editor fonts) and fonts of the embedded families resolve to the embedded
    typefaces, bold or plain as asked. Every ui::Look holds one; message thread only.
*/
class EmbeddedFontScope
{
public:
    EmbeddedFontScope();
    ~EmbeddedFontScope();

    EmbeddedFontScope (const EmbeddedFontScope&) = delete;
    EmbeddedFontScope& operator= (const EmbeddedFontScope&) = delete;
};

} // namespace ui
