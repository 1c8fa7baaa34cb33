#include "editor/MidiLearnMouse.h"

MidiLearnMouse::MidiLearnMouse (QuillonAudioProcessor& p) : processor (p)
{
}

MidiLearnMouse::~MidiLearnMouse() = default;
